// The del command: deletes one secret.
#pragma once

#include "internal/clis/keyvane/values.h"
#include "internal/shell/command.h"

namespace keyvane {

/// Adds the command and its options, bound to `values`, to `root`.
void addDeleteCommand(shell::ShellCommand& root, Values& values);

}  // namespace keyvane

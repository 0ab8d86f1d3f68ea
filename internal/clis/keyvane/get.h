// The get command: prints a text secret.
#pragma once

#include "internal/clis/keyvane/values.h"
#include "internal/shell/command.h"

namespace keyvane {

/// Adds the command and its options, bound to `values`, to `root`.
void addGetCommand(shell::ShellCommand& root, Values& values);

}  // namespace keyvane

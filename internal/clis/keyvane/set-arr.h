// The set-array command: stores an array secret from --value and --value-file.
#pragma once

#include "internal/clis/keyvane/values.h"
#include "internal/shell/command.h"

namespace keyvane {

/// Adds the command and its options, bound to `values`, to `root`.
void addSetArrCommand(shell::ShellCommand& root, Values& values);

}  // namespace keyvane

// The set-array command: stores an array secret from --value and --value-file.
#pragma once

#include "internal/shell/command.h"

namespace keyvane {

/// Adds the command and its options to `root`.
void addSetArrCommand(shell::ShellCommand& root);

}  // namespace keyvane

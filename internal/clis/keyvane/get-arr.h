// The get-array command: prints an array secret as JSON.
#pragma once

#include "internal/shell/command.h"

namespace keyvane {

/// Adds the command and its options to `root`.
void addGetArrCommand(shell::ShellCommand& root);

}  // namespace keyvane

// The get-map command: prints a map secret as JSON.
#pragma once

#include "internal/shell/command.h"

namespace keyvane {

/// Adds the command and its options to `root`.
void addGetMapCommand(shell::ShellCommand& root);

}  // namespace keyvane

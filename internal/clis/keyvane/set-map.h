// The set-map command: stores a map secret from --value and --value-file.
#pragma once

#include "internal/shell/command.h"

namespace keyvane {

/// Adds the command and its options to `root`.
void addSetMapCommand(shell::ShellCommand& root);

}  // namespace keyvane

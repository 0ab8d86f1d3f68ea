// The set command: stores a text secret.
#pragma once

#include "internal/shell/command.h"

namespace keyvane {

/// Adds the command and its options to `root`.
void addSetCommand(shell::ShellCommand& root);

}  // namespace keyvane

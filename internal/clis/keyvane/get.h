// The get command: prints a text secret.
#pragma once

#include "internal/shell/command.h"

namespace keyvane {

/// Adds the command and its options to `root`.
void addGetCommand(shell::ShellCommand& root);

}  // namespace keyvane

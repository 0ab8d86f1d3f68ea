// The del command: deletes one secret.
#pragma once

#include "internal/shell/command.h"

namespace keyvane {

/// Adds the command and its options to `root`.
void addDeleteCommand(shell::ShellCommand& root);

}  // namespace keyvane

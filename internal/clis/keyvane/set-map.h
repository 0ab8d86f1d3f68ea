// The set-map command: stores a map secret from --value and --value-file.
#pragma once

#include "internal/clis/keyvane/values.h"
#include "internal/shell/command.h"

namespace keyvane {

/// Adds the command and its options, bound to `values`, to `root`.
void addSetMapCommand(shell::ShellCommand& root, Values& values);

}  // namespace keyvane

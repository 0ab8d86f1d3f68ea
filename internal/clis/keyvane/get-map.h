// The get-map command: prints a map secret as JSON.
#pragma once

#include "internal/clis/keyvane/values.h"
#include "internal/shell/command.h"

namespace keyvane {

/// Adds the command and its options, bound to `values`, to `root`.
void addGetMapCommand(shell::ShellCommand& root, Values& values);

}  // namespace keyvane

// The get-array command: prints an array secret as JSON.
#pragma once

#include "internal/clis/keyvane/values.h"
#include "internal/shell/command.h"

namespace keyvane {

/// Adds the command and its options, bound to `values`, to `root`.
void addGetArrCommand(shell::ShellCommand& root, Values& values);

}  // namespace keyvane

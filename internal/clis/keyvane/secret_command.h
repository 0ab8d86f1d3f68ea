// What every secret command shares: how it joins the tree, and printing its
// result.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "internal/base/error.h"
#include "internal/clis/keyvane/values.h"
#include "internal/shell/command.h"
#include "internal/shell/run_context.h"

namespace keyvane {

/// A secret command's action: the run, the program's values and the
/// positional arguments, whose count the command's rule has checked.
using SecretAction = base::Result<void> (*)(shell::RunContext& run, Values& values,
                                            const std::vector<std::string>& args);

/// Adds a secret command to `root`: its use line is its name, its one-line
/// description `description`, and it takes exactly `argCount` positional
/// arguments; its action gets `values`.
shell::ShellCommand& addSecretCommand(shell::ShellCommand& root, Values& values,
                                      std::string_view name, std::string_view description,
                                      int argCount, SecretAction action);

/// Writes `text` and a line end to the run's output and flushes it. A failed
/// write is an error value, "writing result: " and the reason, so that a lost
/// result never ends the run with success.
base::Result<void> writeResult(shell::RunContext& run, std::string_view text);

/// The same for a result that `produce` makes piece by piece, handing each
/// piece to the function it is given, so that a big result is never whole in
/// memory.
using WritePiece = std::function<void(std::string_view)>;
base::Result<void> writeResultInPieces(shell::RunContext& run,
                                       const std::function<void(const WritePiece&)>& produce);

}  // namespace keyvane

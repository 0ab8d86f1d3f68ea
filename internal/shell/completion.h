// Shell completion: the built-in `completion` command with its four shell
// subcommands, and the hidden completion-request command.
#pragma once

#include <memory>

#include "internal/shell/command.h"

namespace shell {

/// The hidden `__complete` command (alias `__completeNoDesc`).
std::unique_ptr<ShellCommand> NewCompletionRequestCommand();

/// The `completion` command of `root` with its four shell subcommands.
std::unique_ptr<ShellCommand> NewCompletionCommand(const ShellCommand& root);

}  // namespace shell

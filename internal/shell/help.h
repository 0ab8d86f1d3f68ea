// Help and usage texts and the built-in help command.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "internal/shell/command.h"

namespace shell {

std::string HelpText(ShellCommand& command);
std::string UsageText(ShellCommand& command);
/// The usage line of a runnable command: its path and use, then "[flags]"
/// when it has visible options.
std::string UsageLine(ShellCommand& command);

/// The built-in `help` command for `root`.
std::unique_ptr<ShellCommand> NewHelpCommand(ShellCommand& root);

}  // namespace shell

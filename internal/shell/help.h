// Help and usage texts and the built-in help command.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "internal/shell/command.h"

namespace shell {

/// The command's help: its long (else short) description, then its usage
/// text when it is runnable or has children that a run with `visibility` sees.
std::string HelpText(const ShellCommand& command, const Visibility& visibility = {});
/// Whether a text shows the command's built-in --help: only the command that
/// a run (or a help request) is about takes it.
enum class HelpOption { Shown, Omitted };

/// Usage lines, aliases, available commands, local and global options and
/// help topics of the command as a run with `visibility` sees it; ends in a
/// line break.
std::string UsageText(const ShellCommand& command, const Visibility& visibility = {},
                      HelpOption help = HelpOption::Shown);
/// The usage line of a runnable command: its path and use, then "[flags]"
/// when it has visible options.
std::string UsageLine(const ShellCommand& command, HelpOption help = HelpOption::Shown);

/// The built-in `help` command for `root`.
std::unique_ptr<ShellCommand> NewHelpCommand(const ShellCommand& root);

}  // namespace shell

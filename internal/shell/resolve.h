// Finding the command that a command line names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"
#include "internal/shell/command.h"

namespace shell {

struct Resolution {
  ShellCommand* command = nullptr;  // the chosen command, or where resolution stopped
  std::vector<std::string> rest;    // the words left for the command's own parsing
  std::optional<base::Error> error; // "unknown command ..." at the root
};

/// Resolves `args` from `root` by the scan rules (options before subcommand
/// words, "--" ends the scan, no prefix matching). Each command reached
/// records the word that named it in `calledAs`.
Resolution Resolve(ShellCommand& root, std::vector<std::string> args);

/// The child that `word` names by its name or one of its aliases, or null.
ShellCommand* FindChild(ShellCommand& command, std::string_view word);

/// Parses `words` against the command's merged set, storing the positional
/// arguments in the merged set's `args`.
base::Result<void> ParseOptions(ShellCommand& command, const std::vector<std::string>& words);

/// The required-option and at-least-one-group checks.
base::Result<void> CheckRequiredOptions(ShellCommand& command);
base::Result<void> CheckOptionGroups(ShellCommand& command);

/// Whether a member of the at-least-one group `group` (member names joined by
/// spaces) has been given; nullopt when a member is not defined in `options`,
/// as such a group is not checked.
std::optional<bool> GroupGiven(const OptionSet& options, const std::string& group);

}  // namespace shell

// Finding the command that a command line names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"
#include "internal/shell/command.h"
#include "internal/shell/given_options.h"

namespace shell {

struct Resolution {
  ShellCommand* command = nullptr;    // the chosen command, or where resolution stopped
  std::vector<ShellCommand*> path;    // from the root to `command`
  std::vector<std::string> calledAs;  // per entry of `path`: the word that named it
  std::vector<std::string> rest;      // the words left for the command's own parsing
  std::optional<base::Error> error;   // "unknown command ..." at the root

  /// The name or alias the chosen command was called by.
  const std::string& CalledAs() const { return calledAs.back(); }
};

/// Resolves `args` from `root` by the scan rules (options before subcommand
/// words, "--" ends the scan, no prefix matching), among the commands that
/// `visibility` lets the run see. Changes nothing.
Resolution Resolve(ShellCommand& root, std::vector<std::string> args,
                   const Visibility& visibility = {});

/// The seen child that `word` names by its name or one of its aliases, or null.
ShellCommand* FindChild(const ShellCommand& command, std::string_view word,
                        const Visibility& visibility = {});

/// Parses `words` against the command's merged set into `given` and returns
/// the positional arguments.
base::Result<std::vector<std::string>> ParseOptions(const ShellCommand& command,
                                                    const std::vector<std::string>& words,
                                                    GivenOptions& given);

/// The required-option and at-least-one-group checks.
base::Result<void> CheckRequiredOptions(const ShellCommand& command, const GivenOptions& given);
base::Result<void> CheckOptionGroups(const ShellCommand& command, const GivenOptions& given);

/// Whether a member of the at-least-one group `group` (member names joined by
/// spaces) has been given; nullopt when a member is not defined in `options`,
/// as such a group is not checked.
std::optional<bool> GroupGiven(const OptionSet& options, const std::string& group,
                               const GivenOptions& given);

}  // namespace shell

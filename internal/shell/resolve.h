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
  const ShellCommand* command = nullptr;  // the chosen command, or where resolution stopped
  std::vector<const ShellCommand*> path;  // from the root to `command`
  std::vector<std::string> calledAs;      // per entry of `path`: the word that named it
  std::vector<std::string> rest;          // the words left for the command's own parsing
  std::optional<base::Error> error;       // "unknown command ..." at the root

  /// The name or alias the chosen command was called by.
  const std::string& CalledAs() const { return calledAs.back(); }
};

/// Resolves `args` from `root`: at each command the first command word names
/// a child, which takes the rest; options may stand before subcommand words,
/// "--" ends the search and there is no prefix matching. Only the commands
/// that `visibility` lets the run see are found.
Resolution Resolve(const ShellCommand& root, std::vector<std::string> args,
                   const Visibility& visibility = {});

/// The seen child that `word` names by its name or one of its aliases, or null.
const ShellCommand* FindChild(const ShellCommand& command, std::string_view word,
                              const Visibility& visibility = {});

}  // namespace shell

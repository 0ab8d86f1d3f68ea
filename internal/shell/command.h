// The command tree.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"
#include "internal/base/platform.h"
#include "internal/shell/option.h"

namespace shell {

struct ShellCommand;

/// An action or an argument rule: a function of the command and its
/// positional arguments.
using CommandFunc =
    std::function<base::Result<void>(ShellCommand& command, const std::vector<std::string>& args)>;
using ArgumentRule = CommandFunc;

/// Candidates ("name" or "name\tdescription") and a directive bit set.
struct CompletionAnswer {
  std::vector<std::string> candidates;
  unsigned directive = 0;
};
using ArgumentCompletion = std::function<CompletionAnswer(
    ShellCommand& command, const std::vector<std::string>& args, std::string_view current)>;

struct ShellCommand {
  std::string use;  // first word: the command's name
  std::string shortDescription;
  std::string longDescription;
  std::vector<std::string> aliases;
  CommandFunc action;         // empty: not runnable
  ArgumentRule argumentRule;  // empty: any positional arguments
  ArgumentCompletion argumentCompletion;

  ShellCommand* parent = nullptr;
  std::vector<std::unique_ptr<ShellCommand>> children;
  bool childrenSorted = false;
  std::size_t longestChildName = 0;
  ShellCommand* helpCommand = nullptr;  // the root's built-in help command

  std::unique_ptr<OptionSet> local;       // created on first use
  std::unique_ptr<OptionSet> persistent;  // created on first use
  OptionSet merged;                       // local, own persistent, ancestors' persistent

  bool hidden = false;
  bool optionParsingDisabled = false;
  bool optionsOmittedFromUsage = false;
  std::string calledAs;
  bool helpRequested = false;  // the variable of the built-in --help option

  // Set on the root by ExecuteChosen; reached from any command through Root().
  std::ostream* out = nullptr;
  std::ostream* err = nullptr;
  base::Environment environment;

  std::string Name() const;
  bool Runnable() const { return static_cast<bool>(action); }
  ShellCommand& Root();
  std::ostream& Out();
  std::ostream& Err();
  const base::Environment& Env();
};

/// Appends `child` to `parent`'s children and returns it. Throws base::Stop
/// "Command can't be a child of itself" when child is parent.
ShellCommand& AddChild(ShellCommand& parent, std::unique_ptr<ShellCommand> child);
/// Removes and returns `child` from `parent`'s children.
std::unique_ptr<ShellCommand> RemoveChild(ShellCommand& parent, ShellCommand& child);

OptionSet& LocalOptions(ShellCommand& command);
OptionSet& PersistentOptions(ShellCommand& command);
/// The merged set, brought up to date with every option defined so far.
OptionSet& MergedOptions(ShellCommand& command);

/// Every name must be defined in the command's merged set, else base::Stop
/// "Failed to find flag %q and mark it as being in a one-required flag group".
void RequireOneOf(ShellCommand& command, const std::vector<std::string>& names);

/// Argument rules.
ArgumentRule ExactArgCount(int n);
ArgumentRule AtLeastArgCount(int n);
/// No positional arguments at all: "unknown command %q for %q".
ArgumentRule NoArgs();

/// The names from the root to the command, joined by spaces.
std::string CommandPath(const ShellCommand& command);
/// Not hidden, not its parent's help command, runnable or with an available child.
bool IsAvailable(const ShellCommand& command);
/// The children sorted by name (in place, once until the list changes).
std::vector<ShellCommand*> SortedChildren(ShellCommand& command);
/// Help-table groups: local options (merged minus ancestors' persistent, plus
/// own persistent) and inherited options, each in ascending name order.
std::vector<ShellOption*> LocalOptionsOf(ShellCommand& command);
std::vector<ShellOption*> InheritedOptionsOf(ShellCommand& command);
/// Defines --help/-h on the local set unless the merged set has "help".
void DefineHelpOption(ShellCommand& command);

}  // namespace shell

// The command tree.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"
#include "internal/shell/option.h"

namespace shell {

class ShellCommand;
struct RunContext;

/// An action: a function of the run (streams, environment, given options,
/// the chosen command) and the chosen command's positional arguments.
using CommandFunc =
    std::function<base::Result<void>(RunContext& run, const std::vector<std::string>& args)>;
/// An argument rule: accepts or refuses a command's positional arguments.
using ArgumentRule = std::function<base::Result<void>(const ShellCommand& command,
                                                      const std::vector<std::string>& args)>;

/// Candidates ("name" or "name\tdescription") and a directive bit set.
struct CompletionAnswer {
  std::vector<std::string> candidates;
  unsigned directive = 0;
};
using ArgumentCompletion = std::function<CompletionAnswer(
    const ShellCommand& command, const std::vector<std::string>& args, std::string_view current)>;

/// The shell's own commands, which FinishTree adds to the root.
enum class BuiltIn {
  None,
  Help,
  CompletionRequest,   // seen only by a run whose words invoke it
  Completion,          // beside the program's own commands: always seen
  CompletionOnDemand,  // the root's only real child: seen only when invoked or completed
};

/// Which on-demand built-in commands a run sees. The default is the view of
/// a run that invokes none of them.
struct Visibility {
  bool completionRequest = false;
  bool completionOnDemand = false;
};

/// One command of a tree. A program builds its tree at start-up (AddChild,
/// the Define and Mark operations on the option sets, RequireOneOf) and
/// finishes it once (FinishTree adds the shell's own commands and --help and
/// merges the option sets). From then on the tree is only read: a run takes
/// it const, and what the run's words give lives in the run (RunContext) and
/// in the program's variables that the options are bound to.
class ShellCommand {
 public:
  std::string use;               // first word: the command's name; the rest shows in the usage line
  std::string shortDescription;  // one line: command lists, and the help heading
  std::string longDescription;   // when not empty, the help heading instead
  std::vector<std::string> aliases;
  CommandFunc action;                     // empty: not runnable, a run shows the help
  ArgumentRule argumentRule;              // empty: any positional arguments
  ArgumentCompletion argumentCompletion;  // empty: no candidates of its own

  std::unique_ptr<OptionSet> local;       // created on first use
  std::unique_ptr<OptionSet> persistent;  // created on first use; inherited by descendants

  bool hidden = false;                   // found by name, never listed, offered or suggested
  bool optionParsingDisabled = false;    // the action gets the words as they are
  bool optionsOmittedFromUsage = false;  // no " [flags]" in the usage line
  BuiltIn builtIn = BuiltIn::None;

  std::string Name() const;
  bool Runnable() const { return static_cast<bool>(action); }
  ShellCommand& Root();
  const ShellCommand& Root() const;
  ShellCommand* Parent() { return parent_; }
  const ShellCommand* Parent() const { return parent_; }
  /// The children in the order they were added.
  const std::vector<std::unique_ptr<ShellCommand>>& Children() const { return children_; }
  /// The children in ascending name order (stable for equal names).
  const std::vector<ShellCommand*>& SortedChildren() const { return sorted_; }
  std::size_t LongestChildName() const { return longestChildName_; }

 private:
  friend ShellCommand& AddChild(ShellCommand& parent, std::unique_ptr<ShellCommand> child);
  friend void MergeOptionSets(ShellCommand& root);
  friend const OptionSet& MergedOptions(const ShellCommand& command);

  ShellCommand* parent_ = nullptr;
  std::vector<std::unique_ptr<ShellCommand>> children_;
  std::vector<ShellCommand*> sorted_;  // kept in order by AddChild
  std::size_t longestChildName_ = 0;
  OptionSet merged_;  // local, own persistent, ancestors' persistent; set by MergeOptionSets
};

/// Appends `child` to `parent`'s children and returns it. Throws base::Stop
/// "Command can't be a child of itself" when child is parent.
ShellCommand& AddChild(ShellCommand& parent, std::unique_ptr<ShellCommand> child);

OptionSet& LocalOptions(ShellCommand& command);
OptionSet& PersistentOptions(ShellCommand& command);
/// Computes the merged set of every command of the tree: its local options,
/// its own persistent ones, then its ancestors' persistent ones, nearest
/// first; a name already present is skipped. Call after the last definition.
void MergeOptionSets(ShellCommand& root);
/// The merged set as MergeOptionSets left it.
const OptionSet& MergedOptions(const ShellCommand& command);

/// Every name must be defined on the command (local, own or ancestors'
/// persistent), else base::Stop "Failed to find flag %q and mark it as being
/// in a one-required flag group".
void RequireOneOf(ShellCommand& command, const std::vector<std::string>& names);

/// Argument rules.
ArgumentRule ExactArgCount(int n);
ArgumentRule AtLeastArgCount(int n);
/// No positional arguments at all: "unknown command %q for %q".
ArgumentRule NoArgs();

/// The built-in help command among the command's children, or null.
const ShellCommand* HelpCommandOf(const ShellCommand& command);
/// The names from the root to the command, joined by spaces.
std::string CommandPath(const ShellCommand& command);
/// Whether a run with `visibility` sees the command at all.
bool IsVisible(const ShellCommand& command, const Visibility& visibility);
/// Seen, not hidden, not its parent's help command, runnable or with an
/// available child.
bool IsAvailable(const ShellCommand& command, const Visibility& visibility = {});
/// The children a run with `visibility` sees, in ascending name order.
std::vector<ShellCommand*> VisibleChildren(const ShellCommand& command,
                                           const Visibility& visibility);
/// Help-table groups: local options (merged minus ancestors' persistent, plus
/// own persistent) and inherited options, each in ascending name order.
std::vector<ShellOption*> LocalOptionsOf(const ShellCommand& command);
std::vector<ShellOption*> InheritedOptionsOf(const ShellCommand& command);

}  // namespace shell

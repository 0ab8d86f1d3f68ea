#include "internal/shell/built_ins.h"

#include <algorithm>

#include "internal/shell/completion.h"
#include "internal/shell/help.h"
#include "internal/shell/resolve.h"

namespace shell {
namespace {

constexpr std::string_view kCompletionName = "completion";

// --help/-h on the local set, unless the command already has an option of
// that name; -h only while the shorthand is free. Needs the merged sets.
void defineHelpOptions(ShellCommand& command) {
  const OptionSet& merged = MergedOptions(command);
  if (!merged.Lookup("help")) {
    std::string_view shorthand = merged.LookupShorthand('h') ? "" : "h";
    DefineSwitch(LocalOptions(command), "help", shorthand, "help for " + command.Name())
        .builtInHelp = true;
  }
  for (const auto& child : command.Children()) defineHelpOptions(*child);
}

// Appends `completion`; when it would be the root's only real child, it is
// seen only by a run that invokes or completes it, so that the root keeps
// taking arguments of its own.
void addCompletionCommand(ShellCommand& root, bool ownChildren) {
  if (FindChild(root, kCompletionName)) return;
  ShellCommand& completion = AddChild(root, NewCompletionCommand(root));
  completion.builtIn = ownChildren ? BuiltIn::Completion : BuiltIn::CompletionOnDemand;
}

}  // namespace

void FinishTree(ShellCommand& root) {
  bool ownChildren = !root.Children().empty();
  if (ownChildren) AddChild(root, NewHelpCommand(root));
  AddChild(root, NewCompletionRequestCommand());
  addCompletionCommand(root, ownChildren);
  MergeOptionSets(root);
  defineHelpOptions(root);
  MergeOptionSets(root);
}

bool IsFinished(const ShellCommand& root) {
  return std::any_of(root.Children().begin(), root.Children().end(), [](const auto& child) {
    return child->builtIn == BuiltIn::CompletionRequest;
  });
}

Visibility VisibilityFor(const ShellCommand& root, const std::vector<std::string>& args) {
  Resolution found = Resolve(root, args, {true, true});
  const ShellCommand& chosen = *found.command;
  Visibility visibility;
  visibility.completionRequest = chosen.builtIn == BuiltIn::CompletionRequest;
  bool invoked = !found.error && chosen.builtIn == BuiltIn::CompletionOnDemand;
  bool completed = visibility.completionRequest && found.rest.size() > 1 &&
                   found.rest.front() == kCompletionName;
  visibility.completionOnDemand = invoked || completed;
  return visibility;
}

}  // namespace shell

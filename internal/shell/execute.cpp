#include "internal/shell/execute.h"

#include "internal/shell/completion.h"
#include "internal/shell/help.h"
#include "internal/shell/resolve.h"

namespace shell {
namespace {

constexpr std::string_view kCompletionName = "completion";

// What running the chosen command came to: done, the help request, or a failure.
struct Outcome {
  bool helpRequested = false;
  base::Result<void> result;
};

void installHelpCommand(ShellCommand& root) {
  std::unique_ptr<ShellCommand> help;
  if (root.helpCommand) help = RemoveChild(root, *root.helpCommand);
  if (!help) help = NewHelpCommand(root);
  root.helpCommand = &AddChild(root, std::move(help));
}

bool hasOwnChildren(const ShellCommand& root, const ShellCommand* request) {
  for (const auto& child : root.children) {
    if (child.get() != root.helpCommand && child.get() != request) return true;
  }
  return false;
}

// Appends `completion`; when it would be the root's only real child, it stays
// only while it is being invoked or completed, so that the root keeps taking
// arguments of its own.
void installCompletionCommand(ShellCommand& root, ShellCommand* request,
                              const std::vector<std::string>& args) {
  if (FindChild(root, kCompletionName)) return;
  bool ownChildren = hasOwnChildren(root, request);
  std::unique_ptr<ShellCommand> created = NewCompletionCommand(root);
  if (!created) return;
  ShellCommand& completion = AddChild(root, std::move(created));
  if (ownChildren) return;
  Resolution found = Resolve(root, args);
  bool invoked = !found.error && found.command == &completion;
  bool completed = !found.error && found.command == request && found.rest.size() > 1 &&
                   found.rest.front() == kCompletionName;
  if (!invoked && !completed) RemoveChild(root, completion);
}

Outcome executeCommand(ShellCommand& command, const std::vector<std::string>& rest) {
  DefineHelpOption(command);
  std::vector<std::string> positional = rest;
  if (!command.optionParsingDisabled) {
    if (auto parsed = ParseOptions(command, rest); !parsed) return {false, parsed};
    positional = MergedOptions(command).args;
    const ShellOption* help = MergedOptions(command).Lookup("help");
    if (help && help->kind == ValueKind::Bool && *std::get<bool*>(help->value)) return {true, {}};
  }
  if (!command.Runnable()) return {true, {}};
  if (command.argumentRule) {
    if (auto checked = command.argumentRule(command, positional); !checked) return {false, checked};
  }
  if (!command.optionParsingDisabled) {
    if (auto checked = CheckRequiredOptions(command); !checked) return {false, checked};
    if (auto checked = CheckOptionGroups(command); !checked) return {false, checked};
  }
  return {false, command.action(command, positional)};
}

}  // namespace

ExecuteResult ExecuteChosen(ShellCommand& command, const std::vector<std::string>& args,
                            std::ostream& out, std::ostream& err, base::Environment environment) {
  ShellCommand& root = command.Root();
  root.out = &out;
  root.err = &err;
  root.environment = std::move(environment);
  base::ExitIfStartedFromExplorer(err);

  if (!root.children.empty()) installHelpCommand(root);

  ShellCommand* request = nullptr;
  if (std::unique_ptr<ShellCommand> created = NewCompletionRequestCommand()) {
    request = &AddChild(root, std::move(created));
    if (Resolve(root, args).command != request) {
      RemoveChild(root, *request);
      request = nullptr;
    }
  }
  installCompletionCommand(root, request, args);

  Resolution found = Resolve(root, args);
  if (found.error) {
    err << "Error: " << found.error->message() << "\n"
        << "Run '" << CommandPath(*found.command) << " --help' for usage.\n";
    return {found.command, found.error};
  }

  ShellCommand& chosen = *found.command;
  if (chosen.calledAs.empty()) chosen.calledAs = chosen.Name();
  Outcome outcome = executeCommand(chosen, found.rest);
  if (outcome.helpRequested) {
    out << HelpText(chosen);
    return {&chosen, std::nullopt};
  }
  if (!outcome.result) {
    err << "Error: " << outcome.result.error().message() << "\n" << UsageText(chosen) << "\n";
    return {&chosen, outcome.result.error()};
  }
  return {&chosen, std::nullopt};
}

}  // namespace shell

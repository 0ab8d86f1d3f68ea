#include "internal/shell/help.h"

#include <algorithm>

#include "internal/base/quote.h"
#include "internal/shell/completion.h"
#include "internal/shell/option_table.h"
#include "internal/shell/resolve.h"

namespace shell {
namespace {

constexpr std::size_t kMinimumNameWidth = 11;

std::string trimRight(std::string text) {
  auto end = text.find_last_not_of(" \t\n\r\v\f");
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

std::string padRight(const std::string& text, std::size_t width) {
  if (text.size() >= width) return text;
  return text + std::string(width - text.size(), ' ');
}

bool hasAvailableChild(const ShellCommand& command) {
  return std::any_of(command.children.begin(), command.children.end(),
                     [](const auto& child) { return IsAvailable(*child); });
}

bool anyVisible(const std::vector<ShellOption*>& options) {
  return std::any_of(options.begin(), options.end(), [](auto* option) { return !option->hidden; });
}

bool isHelpTopic(const ShellCommand& command) {
  if (command.Runnable() || command.hidden) return false;
  return std::all_of(command.children.begin(), command.children.end(),
                     [](const auto& child) { return isHelpTopic(*child); });
}

}  // namespace

std::string UsageLine(ShellCommand& command) {
  std::string line = command.parent ? CommandPath(*command.parent) + " " + command.use : command.use;
  if (command.optionsOmittedFromUsage) return line;
  const OptionSet& merged = MergedOptions(command);
  bool visible = std::any_of(merged.byName.begin(), merged.byName.end(),
                             [](const auto& entry) { return !entry.second->hidden; });
  if (visible && line.find("[flags]") == std::string::npos) line += " [flags]";
  return line;
}

namespace {

std::string commandList(ShellCommand& command) {
  std::string list = "\n\nAvailable Commands:";
  std::size_t width = std::max(command.longestChildName, kMinimumNameWidth);
  for (ShellCommand* child : SortedChildren(command)) {
    if (!IsAvailable(*child) && child->Name() != "help") continue;
    list += "\n  " + padRight(child->Name(), width) + " " + child->shortDescription;
  }
  return list;
}

std::string helpTopics(ShellCommand& command) {
  std::vector<ShellCommand*> topics;
  std::size_t width = kMinimumNameWidth;
  for (ShellCommand* child : SortedChildren(command)) {
    if (!isHelpTopic(*child)) continue;
    topics.push_back(child);
    width = std::max(width, CommandPath(*child).size());
  }
  if (topics.empty()) return "";
  std::string text = "\n\nAdditional help topics:";
  for (ShellCommand* child : topics) {
    text += "\n  " + padRight(CommandPath(*child), width) + " " + child->shortDescription;
  }
  return text;
}

std::string joinAliases(const ShellCommand& command) {
  std::string text = command.Name();
  for (const std::string& alias : command.aliases) text += ", " + alias;
  return text;
}

base::Result<void> runHelp(ShellCommand& help, const std::vector<std::string>& args) {
  ShellCommand& root = help.Root();
  Resolution found = Resolve(root, args);
  if (found.error) {
    help.Err() << "Unknown help topic " << base::BackQuoteList(args) << "\n" << UsageText(root);
    return {};
  }
  DefineHelpOption(*found.command);
  help.Out() << HelpText(*found.command);
  return {};
}

CompletionAnswer completeHelp(ShellCommand& help, const std::vector<std::string>& args,
                              std::string_view current) {
  CompletionAnswer answer;
  answer.directive = kDirectiveNoFileComp;
  Resolution found = Resolve(help.Root(), args);
  if (found.error) return answer;
  ShellCommand& command = *found.command;
  for (ShellCommand* child : SortedChildren(command)) {
    if (!IsAvailable(*child) && child != command.helpCommand) continue;
    if (!child->Name().starts_with(current)) continue;
    answer.candidates.push_back(child->Name() + "\t" + child->shortDescription);
  }
  return answer;
}

}  // namespace

std::string HelpText(ShellCommand& command) {
  std::string text;
  std::string heading =
      trimRight(command.longDescription.empty() ? command.shortDescription : command.longDescription);
  if (!heading.empty()) text += heading + "\n\n";
  if (command.Runnable() || !command.children.empty()) text += UsageText(command);
  return text;
}

std::string UsageText(ShellCommand& command) {
  std::string text = "Usage:";
  bool listsChildren = hasAvailableChild(command);
  if (command.Runnable()) text += "\n  " + UsageLine(command);
  if (listsChildren) text += "\n  " + CommandPath(command) + " [command]";
  if (!command.aliases.empty()) text += "\n\nAliases:\n  " + joinAliases(command);
  if (listsChildren) text += commandList(command);
  std::vector<ShellOption*> local = LocalOptionsOf(command);
  if (anyVisible(local)) text += "\n\nFlags:\n" + trimRight(OptionTable(local));
  std::vector<ShellOption*> inherited = InheritedOptionsOf(command);
  if (anyVisible(inherited)) text += "\n\nGlobal Flags:\n" + trimRight(OptionTable(inherited));
  text += helpTopics(command);
  if (listsChildren) {
    text += "\n\nUse \"" + CommandPath(command) +
            " [command] --help\" for more information about a command.";
  }
  return text + "\n";
}

std::unique_ptr<ShellCommand> NewHelpCommand(ShellCommand& root) {
  auto help = std::make_unique<ShellCommand>();
  help->use = "help [command]";
  help->shortDescription = "Help about any command";
  help->longDescription = "Help provides help for any command in the application.\nSimply type " +
                          root.Name() + " help [path to command] for full details.";
  help->action = runHelp;
  help->argumentCompletion = completeHelp;
  return help;
}

}  // namespace shell

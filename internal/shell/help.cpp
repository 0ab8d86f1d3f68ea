/*
 * Composes the help and usage texts and supplies the built-in help command. HelpText puts the
 * description before UsageText, which strings together the usage lines, aliases, child commands,
 * option tables and help topics. Visibility is passed down through these because it decides which
 * children a run sees. The help command resolves its arguments as a command path and prints the
 * same HelpText, while its completion offers the children found at that path.
 */
#include "internal/shell/help.h"

#include <algorithm>

#include "internal/base/quote.h"
#include "internal/shell/completion_directive.h"
#include "internal/shell/option_table.h"
#include "internal/shell/resolve.h"
#include "internal/shell/run_context.h"

namespace shell {
namespace {

constexpr std::size_t kMinimumNameWidth = 11;

std::string trimRight(std::string text) {
  auto end = text.find_last_not_of(" \t\n\r\v\f");
  // With nothing but white space the search gives npos, and erasing from 0 empties the text.
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

// Widths count bytes; a text already at the width gets no padding, so callers add the separating
// space themselves.
std::string padRight(const std::string& text, std::size_t width) {
  if (text.size() >= width) return text;
  return text + std::string(width - text.size(), ' ');
}

bool hasAvailableChild(const ShellCommand& command, const Visibility& visibility) {
  return std::any_of(command.Children().begin(), command.Children().end(),
                     [&](const auto& child) { return IsAvailable(*child, visibility); });
}

bool shown(const ShellOption& option, HelpOption help) {
  return !option.hidden && !(option.builtInHelp && help == HelpOption::Omitted);
}

std::vector<ShellOption*> shownOf(std::vector<ShellOption*> options, HelpOption help) {
  std::erase_if(options, [&](const ShellOption* option) { return !shown(*option, help); });
  return options;
}

// A topic carries text but nothing to run, and the same must hold for its whole subtree. A leaf
// without an action qualifies, because all_of is true for an empty list; one runnable or hidden
// descendant rules the parent out.
bool isHelpTopic(const ShellCommand& command) {
  if (command.Runnable() || command.hidden) return false;
  return std::all_of(command.Children().begin(), command.Children().end(),
                     [](const auto& child) { return isHelpTopic(*child); });
}

}  // namespace

std::string UsageLine(const ShellCommand& command, HelpOption help) {
  std::string line =
      command.Parent() ? CommandPath(*command.Parent()) + " " + command.use : command.use;
  if (command.optionsOmittedFromUsage) return line;
  const OptionSet& merged = MergedOptions(command);
  bool visible = std::any_of(merged.byName.begin(), merged.byName.end(),
                             [&](const auto& entry) { return shown(*entry.second, help); });
  // A use line that places "[flags]" itself does not get it twice.
  if (visible && line.find("[flags]") == std::string::npos) line += " [flags]";
  return line;
}

namespace {

std::string commandList(const ShellCommand& command, const Visibility& visibility) {
  std::string list = "\n\nAvailable Commands:";
  // When no name is longer than 11, "help" gets seven blanks to fill the column and then the
  // separating one.
  std::size_t width = std::max(command.LongestChildName(), kMinimumNameWidth);
  for (ShellCommand* child : VisibleChildren(command, visibility)) {
    // The help command is listed even where IsAvailable refuses it.
    if (!IsAvailable(*child, visibility) && child->Name() != "help") continue;
    list += "\n  " + padRight(child->Name(), width) + " " + child->shortDescription;
  }
  return list;
}

std::string helpTopics(const ShellCommand& command, const Visibility& visibility) {
  // Topics are collected first because the column width depends on the longest path among them.
  std::vector<ShellCommand*> topics;
  std::size_t width = kMinimumNameWidth;
  for (ShellCommand* child : VisibleChildren(command, visibility)) {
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

base::Result<void> runHelp(RunContext& run, const std::vector<std::string>& args) {
  const ShellCommand& root = run.Root();
  Resolution found = Resolve(root, args, run.visibility);
  if (found.error) {
    // An unknown topic is reported here and still returns success, so ExecuteChosen adds no error
    // report or second usage text.
    run.err << "Unknown help topic " << base::BackQuoteList(args) << "\n"
            << UsageText(root, run.visibility, HelpOption::Omitted);
    return {};
  }
  run.out << HelpText(*found.command, run.visibility);
  return {};
}

CompletionAnswer completeHelp(const ShellCommand& help, const std::vector<std::string>& args,
                              std::string_view current) {
  CompletionAnswer answer;
  // Set before resolving, so that an unknown path gives an empty answer without falling back to
  // file names.
  answer.directive = kDirectiveNoFileComp;
  // The words already typed are the path: after "help completion" the children of "completion" are
  // offered.
  Resolution found = Resolve(help.Root(), args);
  if (found.error) return answer;
  const ShellCommand& command = *found.command;
  for (ShellCommand* child : VisibleChildren(command, {})) {
    if (!IsAvailable(*child) && child->builtIn != BuiltIn::Help) continue;
    if (!child->Name().starts_with(current)) continue;
    // The tab separates the candidate from its description in the answer.
    answer.candidates.push_back(child->Name() + "\t" + child->shortDescription);
  }
  return answer;
}

}  // namespace

std::string HelpText(const ShellCommand& command, const Visibility& visibility) {
  std::string text;
  std::string heading = trimRight(command.longDescription.empty() ? command.shortDescription
                                                                  : command.longDescription);
  if (!heading.empty()) text += heading + "\n\n";
  bool seesChildren = !VisibleChildren(command, visibility).empty();
  // A pure help topic has neither an action nor visible children, so its help is the description
  // alone.
  if (command.Runnable() || seesChildren) text += UsageText(command, visibility);
  return text;
}

// Each section brings its own leading blank line and ends without a line break, which is why the
// option tables are trimmed and one "\n" closes the whole text.
std::string UsageText(const ShellCommand& command, const Visibility& visibility, HelpOption help) {
  std::string text = "Usage:";
  bool listsChildren = hasAvailableChild(command, visibility);
  if (command.Runnable()) text += "\n  " + UsageLine(command, help);
  // A runnable command with available children gets both usage lines, one for itself and one for
  // its children.
  if (listsChildren) text += "\n  " + CommandPath(command) + " [command]";
  if (!command.aliases.empty()) text += "\n\nAliases:\n  " + joinAliases(command);
  if (listsChildren) text += commandList(command, visibility);
  std::vector<ShellOption*> local = shownOf(LocalOptionsOf(command), help);
  if (!local.empty()) text += "\n\nFlags:\n" + trimRight(OptionTable(local));
  std::vector<ShellOption*> inherited = shownOf(InheritedOptionsOf(command), help);
  if (!inherited.empty()) text += "\n\nGlobal Flags:\n" + trimRight(OptionTable(inherited));
  text += helpTopics(command, visibility);
  if (listsChildren) {
    text += "\n\nUse \"" + CommandPath(command) +
            " [command] --help\" for more information about a command.";
  }
  return text + "\n";
}

// The caller owns the new command. The root's name is written into the long description here, so
// it must be set beforehand.
std::unique_ptr<ShellCommand> NewHelpCommand(const ShellCommand& root) {
  auto help = std::make_unique<ShellCommand>();
  help->builtIn = BuiltIn::Help;
  help->use = "help [command]";
  help->shortDescription = "Help about any command";
  help->longDescription = "Help provides help for any command in the application.\nSimply type " +
                          root.Name() + " help [path to command] for full details.";
  help->action = runHelp;
  help->argumentCompletion = completeHelp;
  return help;
}

}  // namespace shell

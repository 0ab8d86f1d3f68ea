/*
 * Turns a finished command tree into the roff text of one manual page. CommandTreePage flattens
 * the tree into a list, then writes the sections in page order through a single RoffWriter that
 * the write functions append to. The smaller helpers return strings: usage lines, option tags and
 * option bodies come back as finished roff, descriptions as plain text that writeDescription still
 * has to take apart. Notes are looked up by full command path and supply what the tree does not
 * hold.
 */
#include "tools/docgen/command_page.h"

#include <map>
#include <set>
#include <sstream>

#include "internal/shell/execute.h"
#include "internal/shell/help.h"
#include "internal/shell/option_table.h"

namespace docgen {
namespace {

// One character long, which the substr(1) in writeDescription relies on.
constexpr std::string_view kTypedIndent = "\t";

// The built-in help command stays even when it does not count as available; other unavailable
// children are dropped. Both collect and usageLines go through here, so a command shows a
// "[command]" line exactly when a child of it has a section of its own.
std::vector<shell::ShellCommand*> documentedChildren(shell::ShellCommand& command) {
  std::vector<shell::ShellCommand*> children;
  // As a run without words sees the tree.
  for (shell::ShellCommand* child : shell::VisibleChildren(command, {})) {
    if (!shell::IsAvailable(*child) && child->builtIn != shell::BuiltIn::Help) continue;
    children.push_back(child);
  }
  return children;
}

// Every documented command below `command`, depth first in name order.
void collect(shell::ShellCommand& command, std::vector<shell::ShellCommand*>& commands) {
  for (shell::ShellCommand* child : documentedChildren(command)) {
    // The parent goes in before its children: a root with a, a's child b, and c gives a, a b, c.
    // The root itself is not added, since CommandTreePage writes it separately.
    commands.push_back(child);
    collect(*child, commands);
  }
}

// The usage lines of `command`; its positional arguments, which the shell's
// usage line leaves out, come from `notes`.
std::vector<std::string> usageLines(shell::ShellCommand& command, const PageNotes& notes) {
  std::vector<std::string> lines;
  std::string path = shell::CommandPath(command);
  if (command.Runnable()) {
    // The cut needs shell::UsageLine to begin with the command path: for the path "tool run", the
    // line "tool run [flags]" leaves " [flags]", with its leading space, just as " [command]" is
    // passed below.
    std::string line = UsageLine(path, shell::UsageLine(command).substr(path.size()));
    if (auto found = notes.commands.find(path); found != notes.commands.end()) {
      for (const std::string& argument : found->second.arguments) line += " " + Italic(argument);
    }
    lines.push_back(line);
  }
  // A command that runs and also has children gets two lines, this one second. CommandTreePage
  // counts on that order when it takes only the front line for the synopsis.
  if (!documentedChildren(command).empty()) lines.push_back(UsageLine(path, " [command]"));
  return lines;
}

void writeLines(RoffWriter& page, const std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Breaks stand only between lines, so three lines take two breaks and an empty list writes
    // nothing.
    if (i > 0) page.lineBreak();
    page.raw(lines[i]);
  }
}

// Cuts the text at blank lines and drops empty blocks and line ends at a block's end, so
// "a\n\nb\n" gives "a" and "b".
std::vector<std::string> splitBlocks(std::string_view text) {
  std::vector<std::string> blocks;
  while (!text.empty()) {
    std::size_t end = text.find("\n\n");
    // Without a further blank line `end` is npos, and substr then takes all that is left.
    std::string_view block = text.substr(0, end);
    while (block.ends_with('\n')) block.remove_suffix(1);
    if (!block.empty()) blocks.emplace_back(block);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 2);
  }
  return blocks;
}

// Descriptions are plain text: paragraphs apart by blank lines, tab-indented
// lines to be typed, and "#### " headings.
void writeDescription(RoffWriter& page, std::string_view text) {
  for (const std::string& block : splitBlocks(text)) {
    if (block.starts_with("#### ")) {
      // The five characters of the mark are cut off. The heading becomes a bold paragraph, while
      // subsections hold the command names.
      page.paragraphRoff("\\fB" + Escape(block.substr(5)) + "\\fR");
      continue;
    }
    // The first line alone decides whether a block is an example.
    if (!block.starts_with(kTypedIndent)) {
      page.paragraph(block);
      continue;
    }
    std::vector<std::string> lines;
    std::istringstream in(block);
    for (std::string line; std::getline(in, line);) {
      // Just one tab is removed, so a line indented by two tabs keeps one; a line without a tab
      // stays as it is.
      lines.push_back(line.starts_with(kTypedIndent) ? line.substr(1) : line);
    }
    page.example(lines);
  }
}

// The notes win over the tree, and the long description over the short one. A notes entry that
// only lists arguments has an empty description and falls through to the tree.
std::string descriptionOf(const shell::ShellCommand& command, const PageNotes& notes) {
  if (auto found = notes.commands.find(shell::CommandPath(command));
      found != notes.commands.end() && !found->second.description.empty()) {
    return found->second.description;
  }
  return command.longDescription.empty() ? command.shortDescription : command.longDescription;
}

std::string optionNames(const shell::ShellOption& option) {
  // Only the names are bold; the comma between them is not. An option without a shorthand gives
  // its long name alone.
  std::string names = option.shorthand.empty() ? "" : Bold("-" + option.shorthand) + ", ";
  return names + Bold("--" + option.name);
}

// Adds the value name that UnquoteUsage finds in the usage text; when there is none, the tag is
// just the names.
std::string optionTag(const shell::ShellOption& option) {
  std::string valueName = shell::UnquoteUsage(option).valueName;
  return optionNames(option) + (valueName.empty() ? "" : " " + Italic(valueName));
}

std::string_view kindNote(shell::ValueKind kind) {
  switch (kind) {
    case shell::ValueKind::StringArray:
      return "Can be given more than once; each time adds one value.";
    case shell::ValueKind::StringToString:
      return "Takes key=value; can be given more than once, and one value can hold several pairs "
             "apart by commas.";
    default:
      // An empty note is skipped by addSentence, so options of the other kinds get no extra
      // sentence.
      return "";
  }
}

// The option's usage as help shows it, then what the tree says of it.
std::string optionBody(const shell::ShellOption& option) {
  std::string text = shell::UnquoteUsage(option).usage;
  if (auto shown = shell::ShownDefault(option)) text += " (default " + *shown + ")";
  // Closes the text with a full stop before adding to it if it lacks one: "Name to use (default
  // x)" followed by "Required." becomes "Name to use (default x). Required."
  auto addSentence = [&](std::string_view sentence) {
    if (sentence.empty()) return;
    if (!text.empty() && !text.ends_with('.')) text += '.';
    text += " " + std::string(sentence);
  };
  addSentence(kindNote(option.kind));
  if (option.required) addSentence("Required.");
  // Escaping comes last and covers the whole text, so everything added above must be plain text,
  // not roff.
  return Escape(text);
}

// "a", "a and b", "a, b and c".
std::string spokenList(const std::vector<std::string>& items) {
  std::string list;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The test for the first item precedes the one for the last, so a single item gets no joiner.
    // Items are joined as they are and may already contain roff.
    list += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  }
  return list;
}

// Help is left out of each command's options because writeRootOptions says once that every command
// takes it.
bool documented(const shell::ShellOption& option) {
  return !option.hidden && option.name != "help";
}

// "At least one of --a and --b is required." once per group of the options.
std::vector<std::string> groupSentences(const std::vector<shell::ShellOption*>& options) {
  // Each member option carries its group, so the set is what reduces a group shared by --a and --b
  // to one sentence.
  std::set<std::string> groups;
  for (const shell::ShellOption* option : options)
    groups.insert(option->groups.begin(), option->groups.end());
  std::vector<std::string> sentences;
  for (const std::string& group : groups) {
    // A group is the names of its options separated by spaces: "a b" gives --a and --b.
    std::istringstream names(group);
    std::vector<std::string> members;
    for (std::string name; names >> name;) members.push_back(Bold("--" + name));
    sentences.push_back("At least one of " + spokenList(members) + " is required.");
  }
  return sentences;
}

// The ancestor whose persistent option `option` is.
shell::ShellCommand* ownerOf(shell::ShellCommand& command, const shell::ShellOption& option) {
  for (shell::ShellCommand* at = command.Parent(); at; at = at->Parent()) {
    // Compares addresses, not just names, so an ancestor's different option of the same name does
    // not count as the owner.
    if (at->persistent && at->persistent->Lookup(option.name) == &option) return at;
  }
  return nullptr;
}

// "It also takes the options of certloom generate: -n, --name and --output-dir."
void writeInherited(RoffWriter& page, shell::ShellCommand& command) {
  // Grouping by owner gives one sentence per ancestor, with the names in the order
  // InheritedOptionsOf returns them.
  std::map<shell::ShellCommand*, std::vector<std::string>> byOwner;
  for (shell::ShellOption* option : shell::InheritedOptionsOf(command)) {
    if (documented(*option)) byOwner[ownerOf(command, *option)].push_back(optionNames(*option));
  }
  for (const auto& [owner, names] : byOwner) {
    // Without a known owner the sentence shortens to "It also takes" and the names.
    std::string from = owner ? "the options of " + Bold(shell::CommandPath(*owner)) + ": " : "";
    page.paragraphRoff("It also takes " + from + spokenList(names) + ".");
  }
}

void writeOptions(RoffWriter& page, shell::ShellCommand& command) {
  std::vector<shell::ShellOption*> local = shell::LocalOptionsOf(command);
  for (shell::ShellOption* option : local) {
    if (documented(*option)) page.tagged(optionTag(*option), optionBody(*option));
  }
  for (const std::string& sentence : groupSentences(local)) page.paragraphRoff(sentence);
  writeInherited(page, command);
}

void writeCommand(RoffWriter& page, shell::ShellCommand& command, const PageNotes& notes) {
  page.subsection(shell::CommandPath(command));
  writeLines(page, usageLines(command, notes));
  writeDescription(page, descriptionOf(command, notes));
  writeOptions(page, command);
}

void writeRootOptions(RoffWriter& page, shell::ShellCommand& root) {
  page.section("OPTIONS");
  for (shell::ShellOption* option : shell::LocalOptionsOf(root)) {
    // Tests only `hidden`, not documented(), so the root's own list does not filter out help.
    if (!option->hidden) page.tagged(optionTag(*option), optionBody(*option));
  }
  // The lookup result is dereferenced at once, so the root's merged options must contain one named
  // "help".
  page.paragraphRoff("Every command takes " +
                     optionNames(*shell::MergedOptions(root).Lookup("help")) +
                     ", which prints the command's help and ends.");
}

}  // namespace

std::string CommandTreePage(shell::ShellCommand& root, const PageSource& source) {
  std::vector<shell::ShellCommand*> commands;
  collect(root, commands);

  RoffWriter page;
  page.title(root.Name(), "1", source.package, "User Commands");
  page.section("NAME");
  // An escaped dash between name and short description is the form manual page indexers expect in
  // NAME.
  page.raw(Escape(root.Name(), Hyphens::Literal) + " \\- " + Escape(root.shortDescription));
  page.section("SYNOPSIS");
  std::vector<std::string> synopsis = usageLines(root, source.notes);
  for (shell::ShellCommand* command : commands) {
    // A runnable command has at least one usage line, so front() exists, and it is the line with
    // options and arguments rather than "[command]".
    if (command->Runnable()) synopsis.push_back(usageLines(*command, source.notes).front());
  }
  writeLines(page, synopsis);
  page.section("DESCRIPTION");
  if (!root.longDescription.empty()) writeDescription(page, root.longDescription);
  for (const std::string& paragraph : source.notes.description) page.paragraph(paragraph);
  writeRootOptions(page, root);
  page.section("COMMANDS");
  for (shell::ShellCommand* command : commands) writeCommand(page, *command, source.notes);
  WriteNotes(page, source.notes, source.examples);
  return page.text();
}

}  // namespace docgen

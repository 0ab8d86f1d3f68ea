/*
 * Lays options out in two columns: shorthand, name and value name on the left, usage and default
 * note on the right. OptionTable builds the left parts first, because the longest of them decides
 * where the usages start. Both columns draw on UnquoteUsage, so a back-quoted word is shown as the
 * value name and also stays in the usage text.
 */
#include "internal/shell/option_table.h"

#include <algorithm>

#include "internal/base/quote.h"

namespace shell {
namespace {

// Judges the text kept at definition time, so values set later do not change the help.
bool hasNoDefault(const ShellOption& option) {
  switch (option.kind) {
    case ValueKind::String:
      return option.defaultText.empty();
    case ValueKind::Bool:
      return option.defaultText == "false";
    case ValueKind::StringArray:
      return option.defaultText == "[]";
    case ValueKind::StringToString:
      return false;
  }
  return false;
}

std::string defaultNote(const ShellOption& option) {
  std::optional<std::string> shown = ShownDefault(option);
  return shown ? " (default " + *shown + ")" : "";
}

std::string noValueNote(const ShellOption& option) {
  if (option.noValueDefault.empty()) return "";
  switch (option.kind) {
    case ValueKind::String:
      return "[=\"" + option.noValueDefault + "\"]";
    case ValueKind::Bool:
      return option.noValueDefault == "true" ? "" : "[=" + option.noValueDefault + "]";
    default:
      return "[=" + option.noValueDefault + "]";
  }
}

// Six spaces take the place of "  -p, ", which keeps long names in line with or without a
// shorthand.
std::string leftPart(const ShellOption& option) {
  std::string left = option.shorthand.empty() ? "      --" + option.name
                                              : "  -" + option.shorthand + ", --" + option.name;
  std::string valueName = UnquoteUsage(option).valueName;
  if (!valueName.empty()) left += " " + valueName;
  return left + noValueNote(option);
}

std::string indentLineBreaks(const std::string& text, std::size_t indent) {
  std::string out;
  for (char c : text) {
    out.push_back(c);
    if (c == '\n') out.append(indent, ' ');
  }
  return out;
}

}  // namespace

std::optional<std::string> ShownDefault(const ShellOption& option) {
  if (hasNoDefault(option)) return std::nullopt;
  if (option.kind == ValueKind::String) return base::Quote(option.defaultText);
  return option.defaultText;
}

UnquotedUsage UnquoteUsage(const ShellOption& option) {
  const std::string& usage = option.usage;
  auto open = usage.find('`');
  if (open != std::string::npos) {
    auto close = usage.find('`', open + 1);
    if (close != std::string::npos) {
      // For "the `file` to read" the quotes are at 4 and 9, giving the name "file" and the usage
      // "the file to read". Later back-quotes stay, and a lone one leaves the usage unchanged.
      std::string name = usage.substr(open + 1, close - open - 1);
      return {name, usage.substr(0, open) + name + usage.substr(close + 1)};
    }
  }
  std::string valueName = option.kind == ValueKind::Bool ? "" : std::string(KindName(option.kind));
  return {valueName, usage};
}

std::string OptionTable(const std::vector<ShellOption*>& options) {
  std::vector<std::pair<std::string, const ShellOption*>> rows;
  std::size_t longest = 0;
  for (const ShellOption* option : options) {
    // Skipped before measuring, so a long hidden name does not widen the table.
    if (option->hidden) continue;
    rows.emplace_back(leftPart(*option), option);
    longest = std::max(longest, rows.back().first.size());
  }
  // One more than the longest part, so the subtraction below cannot go under 1. With the two fixed
  // spaces, usages start after width + 2 characters, which is also the indent of continued lines.
  std::size_t width = longest + 1;
  std::string table;
  for (const auto& [left, option] : rows) {
    std::string rest = UnquoteUsage(*option).usage + defaultNote(*option);
    table += left + " " + std::string(width - left.size(), ' ') + " " +
             indentLineBreaks(rest, width + 2) + "\n";
  }
  return table;
}

}  // namespace shell

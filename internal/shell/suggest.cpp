/*
 * Picks the child commands that a mistyped word may have meant, by edit distance or by prefix and
 * without regard to ASCII case, and words them as a hint to append to an error message.
 */
#include "internal/shell/suggest.h"

#include <algorithm>

#include "internal/base/ascii.h"

namespace shell {
namespace {

constexpr std::size_t kMaximumDistance = 2;

}  // namespace

std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::string x = base::AsciiLower(a);
  std::string y = base::AsciiLower(b);
  std::vector<std::size_t> row(y.size() + 1);
  for (std::size_t j = 0; j <= y.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= x.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= y.size(); ++j) {
      std::size_t above = row[j];
      std::size_t substitution = diagonal + (x[i - 1] == y[j - 1] ? 0 : 1);
      // One row serves the whole table: row[j] still holds the previous letter's result until it
      // is overwritten, and diagonal keeps the old row[j - 1]. Swapped letters cost two edits, so
      // "rnu" is at distance 2 from "run" and still counts as close.
      row[j] = std::min({above + 1, row[j - 1] + 1, substitution});
      diagonal = above;
    }
  }
  return row[y.size()];
}

std::vector<std::string> SuggestionsFor(const ShellCommand& command, std::string_view typed,
                                        const Visibility& visibility) {
  std::vector<std::string> names;
  std::string typedLower = base::AsciiLower(typed);
  for (const auto& child : command.Children()) {
    if (!IsAvailable(*child, visibility)) continue;
    std::string name = child->Name();
    bool close = EditDistance(typed, name) <= kMaximumDistance;
    // An empty `typed` is a prefix of every name, so it brings in all available children.
    if (close || base::AsciiLower(name).starts_with(typedLower)) names.push_back(name);
  }
  return names;
}

std::string SuggestionText(const ShellCommand& command, std::string_view typed,
                           const Visibility& visibility) {
  std::vector<std::string> names = SuggestionsFor(command, typed, visibility);
  if (names.empty()) return "";
  std::string text = "\n\nDid you mean this?\n";
  for (const std::string& name : names) text += "\t" + name + "\n";
  return text;
}

}  // namespace shell

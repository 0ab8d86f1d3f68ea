/*
 * Splits a text at each newline into views pointing into it, so the text must outlive them.
 */
#include "tools/docgen/lines.h"

namespace docgen {

std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace docgen

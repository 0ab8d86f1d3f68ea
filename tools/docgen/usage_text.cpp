#include "tools/docgen/usage_text.h"

#include "tools/docgen/lines.h"

namespace docgen {
namespace {

std::string_view trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// "  --port PORT   text": the name, the value name and the text.
base::Result<UsageOption> optionLine(std::string_view line) {
  std::size_t gap = line.find("  ", 2);
  if (gap == std::string_view::npos) {
    return base::Fail("usage line without text: " + std::string(line));
  }
  std::string_view tag = trimmed(line.substr(0, gap));
  std::size_t space = tag.find(' ');
  UsageOption option{std::string(tag.substr(0, space)), "", std::string(trimmed(line.substr(gap)))};
  if (space != std::string_view::npos) option.valueName = trimmed(tag.substr(space));
  return option;
}

}  // namespace

base::Result<ParsedUsage> ParseUsage(std::string_view program, std::string_view usage) {
  std::vector<std::string_view> lines = LinesOf(usage);
  std::string prefix = "usage: " + std::string(program);
  if (lines.empty() || !lines[0].starts_with(prefix)) {
    return base::Fail("usage text does not start with \"" + prefix + "\"");
  }
  ParsedUsage parsed;
  parsed.synopsis = trimmed(lines[0].substr(prefix.size()));
  std::size_t at = 1;
  for (; at < lines.size() && lines[at].starts_with(' '); ++at) {
    parsed.synopsis += " " + std::string(trimmed(lines[at]));
  }
  std::string paragraph;
  for (; at < lines.size(); ++at) {
    std::string_view line = lines[at];
    if (line.starts_with("  --")) {
      auto option = optionLine(line);
      RETURN_IF_ERROR(option);
      parsed.options.push_back(std::move(*option));
    } else if (line.starts_with("   ") && !parsed.options.empty()) {
      parsed.options.back().text += " " + std::string(trimmed(line));
    } else if (!trimmed(line).empty()) {
      paragraph += (paragraph.empty() ? "" : " ") + std::string(trimmed(line));
    } else if (!paragraph.empty()) {
      parsed.description.push_back(std::move(paragraph));
      paragraph.clear();
    }
  }
  if (!paragraph.empty()) parsed.description.push_back(std::move(paragraph));
  if (parsed.description.empty()) return base::Fail("usage text has no description");
  return parsed;
}

}  // namespace docgen

#include "tools/docgen/devserver_page.h"

#include <vector>

#include "tools/docgen/lines.h"

namespace docgen {
namespace {

struct UsageOption {
  std::string tag;  // "--port PORT"
  std::string text;
};

struct ParsedUsage {
  std::string synopsis;  // after "usage: " and the program's name
  std::vector<std::string> description;
  std::vector<UsageOption> options;
};

std::string_view trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

base::Result<ParsedUsage> parseUsage(std::string_view program, std::string_view usage) {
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
      std::size_t gap = line.find("  ", 2);
      if (gap == std::string_view::npos)
        return base::Fail("usage line without text: " + std::string(line));
      parsed.options.push_back(
          {std::string(trimmed(line.substr(0, gap))), std::string(trimmed(line.substr(gap)))});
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

// Option names in bold, their value names in italics, brackets roman.
std::string synopsisRoff(std::string_view text) {
  std::string roff;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of(" []", at);
    if (end == at) {
      roff += text[at++];
      continue;
    }
    std::string_view word = text.substr(at, end - at);
    roff += word.starts_with("-") ? Bold(word) : Italic(word);
    at = end == std::string_view::npos ? text.size() : end;
  }
  return roff;
}

std::string withoutFinalStop(std::string text) {
  if (text.ends_with('.')) text.pop_back();
  return text;
}

}  // namespace

base::Result<std::string> UsageTextPage(std::string_view program, std::string_view usage,
                                        const PageSource& source) {
  auto parsed = parseUsage(program, usage);
  RETURN_IF_ERROR(parsed);
  RoffWriter page;
  page.title(program, "1", source.package, "User Commands");
  page.section("NAME");
  page.raw(Escape(program, Hyphens::Literal) + " \\- " +
           Escape(withoutFinalStop(parsed->description.front())));
  page.section("SYNOPSIS");
  page.raw(Bold(program) + " " + synopsisRoff(parsed->synopsis));
  page.section("DESCRIPTION");
  for (const std::string& paragraph : parsed->description) page.paragraph(paragraph);
  for (const std::string& paragraph : source.notes.description) page.paragraph(paragraph);
  page.section("OPTIONS");
  for (const UsageOption& option : parsed->options) {
    page.tagged(synopsisRoff(option.tag), Escape(option.text));
  }
  page.tagged(Bold("-h") + ", " + Bold("--help"), Escape("Print the usage and end."));
  WriteNotes(page, source.notes, source.examples);
  return page.text();
}

}  // namespace docgen

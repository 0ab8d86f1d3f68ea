/*
 * Builds a manual page from a program's usage text instead of a command tree. UsageTextPage parses
 * the text first and returns the parse error before writing anything; after that it fills one
 * RoffWriter section by section, and notes and examples close the page.
 */
#include "tools/docgen/devserver_page.h"

#include <vector>

namespace docgen {
namespace {

// Option names in bold, their value names in italics, brackets roman. A
// bracketed group stays on one line, and nothing hyphenates.
std::string synopsisRoff(std::string_view text) {
  std::string roff;
  std::string word;
  // Counts open brackets. A space ends a word only at depth zero, so "[--dir DIR] --port N" gives
  // three words: "[--dir DIR]", "--port" and "N".
  int depth = 0;
  auto endWord = [&] {
    if (!word.empty()) roff += (roff.empty() ? "" : " ") + OneWord(word);
    word.clear();
  };
  std::size_t at = 0;
  while (at < text.size()) {
    char c = text[at];
    if (c == ' ' || c == '[' || c == ']') {
      if (c == ' ' && depth == 0) endWord();
      if (c == ' ' && depth > 0) word += ' ';
      if (c == '[') ++depth;
      if (c == ']' && depth > 0) --depth;
      if (c != ' ') word += c;
      ++at;
      continue;
    }
    // At the end of the text find_first_of returns npos, which min turns into the text's length.
    std::size_t end = std::min(text.find_first_of(" []", at), text.size());
    std::string_view name = text.substr(at, end - at);
    word += name.starts_with("-") ? Bold(name) : Italic(name);
    at = end;
  }
  endWord();
  return roff;
}

std::string withoutFinalStop(std::string text) {
  if (text.ends_with('.')) text.pop_back();
  return text;
}

std::string optionTag(const UsageOption& option) {
  return Bold(option.name) + (option.valueName.empty() ? "" : " " + Italic(option.valueName));
}

}  // namespace

base::Result<std::string> UsageTextPage(std::string_view program, std::string_view usage,
                                        const PageSource& source) {
  auto parsed = ParseUsage(program, usage);
  RETURN_IF_ERROR(parsed);
  RoffWriter page;
  page.title(program, "1", source.package, "User Commands");
  page.section("NAME");
  // The first description paragraph serves as the one-line summary, so the parsed usage must have
  // at least one. It appears again in full under DESCRIPTION.
  page.raw(Escape(program, Hyphens::Literal) + " \\- " +
           Escape(withoutFinalStop(parsed->description.front())));
  page.section("SYNOPSIS");
  // .SY hangs the lines that follow the first under the options.
  page.raw(".SY " + Escape(program, Hyphens::Literal));
  page.raw(synopsisRoff(parsed->synopsis));
  page.raw(".YS");
  page.section("DESCRIPTION");
  for (const std::string& paragraph : parsed->description) page.paragraph(paragraph);
  for (const std::string& paragraph : source.notes.description) page.paragraph(paragraph);
  page.section("OPTIONS");
  for (const UsageOption& option : parsed->options)
    page.tagged(optionTag(option), Escape(option.text));
  page.tagged(Bold("-h") + ", " + Bold("--help"), Escape("Print the usage and end."));
  if (!source.protocol.empty()) {
    std::string protocol = source.protocol;
    // The text opens a section of its own, so a first letter from a to z is capitalized; any other
    // first character stays.
    if (protocol[0] >= 'a' && protocol[0] <= 'z')
      protocol[0] = static_cast<char>(protocol[0] - 'a' + 'A');
    page.section("PROTOCOL");
    page.paragraphRoff(InlineCode(protocol));
  }
  WriteNotes(page, source.notes, source.examples);
  return page.text();
}

}  // namespace docgen

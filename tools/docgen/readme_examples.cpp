/*
 * Cuts passages out of a README held in memory and reports a missing section or passage as an
 * error instead of returning nothing. sectionLines finds the section for both extractors, which
 * pass its error on. ExamplesFor then works on blocks such as ReadmeExamples returns and narrows
 * them to one program.
 */
#include "tools/docgen/readme_examples.h"

#include "tools/docgen/lines.h"

namespace docgen {
namespace {

constexpr std::string_view kCodeIndent = "    ";

// The character after the name must be a space or the line's end, so "keyvane-devserver --ca x"
// does not count as a run of keyvane.
bool runs(std::string_view line, std::string_view program) {
  return line.starts_with(program) &&
         (line.size() == program.size() || line[program.size()] == ' ');
}

// The lines of the section headed `heading`, up to the next "## " heading.
base::Result<std::vector<std::string_view>> sectionLines(std::string_view readme,
                                                         std::string_view heading,
                                                         std::string_view what) {
  std::vector<std::string_view> lines = LinesOf(readme);
  std::size_t at = 0;
  while (at < lines.size() && lines[at] != heading) ++at;
  if (at == lines.size()) {
    return base::Fail("README has no section \"" + std::string(heading) + "\" with " +
                      std::string(what));
  }
  // A deeper heading such as "### Notes" does not match "## " and stays inside the section.
  std::size_t end = at + 1;
  while (end < lines.size() && !lines[end].starts_with("## ")) ++end;
  return std::vector<std::string_view>(lines.begin() + static_cast<std::ptrdiff_t>(at + 1),
                                       lines.begin() + static_cast<std::ptrdiff_t>(end));
}

}  // namespace

base::Result<std::vector<ExampleBlock>> ReadmeExamples(std::string_view readme,
                                                       std::string_view heading) {
  auto lines = sectionLines(readme, heading, "the examples");
  RETURN_IF_ERROR(lines);
  std::vector<ExampleBlock> blocks;
  ExampleBlock block;
  // Skips an empty block, so several blank lines in a row add nothing. clear makes block usable
  // again after the move.
  auto endBlock = [&] {
    if (!block.empty()) blocks.push_back(std::move(block));
    block.clear();
  };
  for (std::string_view line : *lines) {
    if (line.starts_with(kCodeIndent)) {
      block.emplace_back(line.substr(kCodeIndent.size()));
    } else {
      endBlock();
    }
  }
  // Stores a block that runs up to the section's end, with no line after it to close it.
  endBlock();
  if (blocks.empty()) {
    return base::Fail("README section \"" + std::string(heading) + "\" has no indented examples");
  }
  return blocks;
}

base::Result<std::string> ReadmeParagraph(std::string_view readme, std::string_view heading,
                                          std::string_view opening) {
  auto lines = sectionLines(readme, heading, "the paragraph");
  RETURN_IF_ERROR(lines);
  std::string paragraph;
  bool inside = false;
  for (std::string_view line : *lines) {
    if (!inside && line.starts_with(opening)) {
      inside = true;
      line.remove_prefix(opening.size());
      while (line.starts_with(' ')) line.remove_prefix(1);
    } else if (inside && (line.empty() || line.starts_with(kCodeIndent))) {
      break;
    }
    if (inside) paragraph += (paragraph.empty() ? "" : " ") + std::string(line);
  }
  if (!inside) {
    return base::Fail("README section \"" + std::string(heading) +
                      "\" has no paragraph that "
                      "begins with \"" +
                      std::string(opening) + "\"");
  }
  return paragraph;
}

std::vector<ExampleBlock> ExamplesFor(const std::vector<ExampleBlock>& blocks,
                                      std::string_view program) {
  std::size_t count = 0;
  // Keeps the position after the last match: if blocks 0 and 2 of four match, count is 3 and block
  // 1 is kept too. No match leaves 0 and an empty result.
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    for (const std::string& line : blocks[i]) {
      if (runs(line, program)) count = i + 1;
    }
  }
  return {blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(count)};
}

}  // namespace docgen

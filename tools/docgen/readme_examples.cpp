#include "tools/docgen/readme_examples.h"

#include "tools/docgen/lines.h"

namespace docgen {
namespace {

constexpr std::string_view kCodeIndent = "    ";

bool runs(std::string_view line, std::string_view program) {
  return line.starts_with(program) &&
         (line.size() == program.size() || line[program.size()] == ' ');
}

}  // namespace

base::Result<std::vector<ExampleBlock>> ReadmeExamples(std::string_view readme,
                                                       std::string_view heading) {
  std::vector<std::string_view> lines = LinesOf(readme);
  std::size_t at = 0;
  while (at < lines.size() && lines[at] != heading) ++at;
  if (at == lines.size()) {
    return base::Fail("README has no section \"" + std::string(heading) + "\" with the examples");
  }
  std::vector<ExampleBlock> blocks;
  ExampleBlock block;
  auto endBlock = [&] {
    if (!block.empty()) blocks.push_back(std::move(block));
    block.clear();
  };
  for (++at; at < lines.size() && !lines[at].starts_with("## "); ++at) {
    std::string_view line = lines[at];
    if (line.starts_with(kCodeIndent)) {
      block.emplace_back(line.substr(kCodeIndent.size()));
    } else {
      endBlock();
    }
  }
  endBlock();
  if (blocks.empty()) {
    return base::Fail("README section \"" + std::string(heading) + "\" has no indented examples");
  }
  return blocks;
}

std::vector<ExampleBlock> ExamplesFor(const std::vector<ExampleBlock>& blocks,
                                      std::string_view program) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    for (const std::string& line : blocks[i]) {
      if (runs(line, program)) count = i + 1;
    }
  }
  return {blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(count)};
}

}  // namespace docgen

// The examples of the manual pages, and other text that they share with the
// README, taken from the README so that the two never disagree.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"

namespace docgen {

/// A run of example lines without a blank line between them.
using ExampleBlock = std::vector<std::string>;

/// The indented code blocks of the section headed `heading` ("## Using them")
/// in the Markdown text `readme`, split at blank lines, indentation removed.
base::Result<std::vector<ExampleBlock>> ReadmeExamples(std::string_view readme,
                                                       std::string_view heading);

/// The paragraph of the section headed `heading` that begins with `opening`
/// ("The protocol:"), its lines joined by single spaces, `opening` left out.
base::Result<std::string> ReadmeParagraph(std::string_view readme, std::string_view heading,
                                          std::string_view opening);

/// The blocks up to and including the last one with a line that runs
/// `program`: the set-up it needs and its own uses.
std::vector<ExampleBlock> ExamplesFor(const std::vector<ExampleBlock>& blocks,
                                      std::string_view program);

}  // namespace docgen

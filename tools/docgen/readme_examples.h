// The examples of the manual pages, taken from the README's "Using them"
// section so that the two never disagree.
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

/// The blocks up to and including the last one with a line that runs
/// `program`: the set-up it needs and its own uses.
std::vector<ExampleBlock> ExamplesFor(const std::vector<ExampleBlock>& blocks,
                                      std::string_view program);

}  // namespace docgen

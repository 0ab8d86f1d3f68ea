// Splitting the plain texts that pages are made from.
#pragma once

#include <string_view>
#include <vector>

namespace docgen {

/// The lines of `text`, without their line ends; a final line end starts no
/// further line.
std::vector<std::string_view> LinesOf(std::string_view text);

}  // namespace docgen

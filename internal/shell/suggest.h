// Suggestions for a mistyped command word.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/shell/command.h"

namespace shell {

/// The Levenshtein distance over bytes after ASCII lower-casing both texts.
std::size_t EditDistance(std::string_view a, std::string_view b);

/// The available children of `command` (as a run with `visibility` sees them), in child-list order,
/// whose name is within distance 2 of `typed` or starts with it.
std::vector<std::string> SuggestionsFor(const ShellCommand& command, std::string_view typed,
                                        const Visibility& visibility = {});

/// "" without candidates, else "\n\nDid you mean this?\n" and "\t" + name + "\n" each.
std::string SuggestionText(const ShellCommand& command, std::string_view typed,
                           const Visibility& visibility = {});

}  // namespace shell

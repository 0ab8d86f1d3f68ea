// The manual page of keyvane-devserver, written from its usage text: the
// server has no command tree, and the usage text is what --help prints.
#pragma once

#include <string>
#include <string_view>

#include "internal/base/error.h"
#include "tools/docgen/command_page.h"

namespace docgen {

/// The page from `usage`: a "usage: " synopsis (continued on indented lines),
/// description paragraphs, then one "  --name VALUE   text" line per option.
base::Result<std::string> UsageTextPage(std::string_view program, std::string_view usage,
                                        const PageSource& source);

}  // namespace docgen

// The manual page of keyvane-devserver, written from its usage text: the
// server has no command tree, and the usage text is what --help prints.
#pragma once

#include <string>
#include <string_view>

#include "internal/base/error.h"
#include "tools/docgen/command_page.h"
#include "tools/docgen/usage_text.h"

namespace docgen {

/// The page from `usage` (read by ParseUsage), with a PROTOCOL section when
/// the source has one.
base::Result<std::string> UsageTextPage(std::string_view program, std::string_view usage,
                                        const PageSource& source);

}  // namespace docgen

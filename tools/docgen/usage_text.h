// The usage text of a program without a command tree (keyvane-devserver),
// read back into its parts for its manual page and completion scripts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"

namespace docgen {

struct UsageOption {
  std::string name;       // "--port"
  std::string valueName;  // "PORT"; empty for an option without a value
  std::string text;       // what it does
};

struct ParsedUsage {
  std::string synopsis;  // after "usage: " and the program's name
  std::vector<std::string> description;
  std::vector<UsageOption> options;
};

/// Reads `usage`: a "usage: PROGRAM" synopsis (continued on indented lines),
/// description paragraphs, then one "  --name VALUE   text" line per option
/// (continued on lines indented further).
base::Result<ParsedUsage> ParseUsage(std::string_view program, std::string_view usage);

}  // namespace docgen

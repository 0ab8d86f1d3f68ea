// The option table of help and usage texts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "internal/shell/option.h"

namespace shell {

/// The value name shown after an option and its usage text: the first
/// back-quoted word of the usage (back-quotes removed), else from the kind.
struct UnquotedUsage {
  std::string valueName;
  std::string usage;
};
UnquotedUsage UnquoteUsage(const ShellOption& option);

/// The default as the table shows it (a string quoted), nullopt for an
/// option whose default is its kind's empty value.
std::optional<std::string> ShownDefault(const ShellOption& option);

/// One row per option that is not hidden, in the given order, with the usage
/// texts aligned three spaces after the longest left part.
std::string OptionTable(const std::vector<ShellOption*>& options);

}  // namespace shell

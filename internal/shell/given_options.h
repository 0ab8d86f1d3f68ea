// What the words of one run gave: which options occurred, and the values of
// the options that no program variable holds.
#pragma once

#include <map>
#include <set>
#include <string_view>

#include "internal/base/error.h"
#include "internal/shell/option.h"

namespace shell {

class GivenOptions {
 public:
  /// Applies one occurrence of `option` with `text`: into its variable, or
  /// kept here for a switch (DefineSwitch). The first occurrence of a list or
  /// map replaces its default. A rejected text gives the kind's message and
  /// leaves the option not given.
  base::Result<void> Apply(const ShellOption& option, std::string_view text);

  /// Whether an occurrence of `option` has been applied.
  bool Given(const ShellOption& option) const { return given_.contains(&option); }

  /// The value of a bool option: its variable, or what this run gave a
  /// switch (false when none).
  bool BoolValue(const ShellOption& option) const;

 private:
  std::set<const ShellOption*> given_;
  std::map<const ShellOption*, bool> switches_;
};

}  // namespace shell

// The checks after a command's parse: required options and at-least-one
// option groups.
#pragma once

#include <optional>
#include <string>

#include "internal/base/error.h"
#include "internal/shell/command.h"
#include "internal/shell/given_options.h"

namespace shell {

/// `required flag(s) "a", "b" not set`, the missing names in ascending order.
base::Result<void> CheckRequiredOptions(const ShellCommand& command, const GivenOptions& given);
/// "at least one of the flags in the group [%v] is required" for the first
/// unmet group in ascending order of its recorded text.
base::Result<void> CheckOptionGroups(const ShellCommand& command, const GivenOptions& given);

/// Whether a member of the at-least-one group `group` (member names joined by
/// spaces) has been given; nullopt when a member is not defined in `options`,
/// as such a group is not checked.
std::optional<bool> GroupGiven(const OptionSet& options, const std::string& group,
                               const GivenOptions& given);

}  // namespace shell

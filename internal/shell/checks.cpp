#include "internal/shell/checks.h"

#include <map>
#include <sstream>

namespace shell {
namespace {

std::vector<std::string> splitOnSpaces(const std::string& text) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; in >> part;) parts.push_back(part);
  return parts;
}

}  // namespace

std::optional<bool> GroupGiven(const OptionSet& options, const std::string& group,
                               const GivenOptions& given) {
  bool memberGiven = false;
  for (const std::string& member : splitOnSpaces(group)) {
    const ShellOption* found = options.Lookup(member);
    if (!found) return std::nullopt;
    memberGiven = memberGiven || given.Given(*found);
  }
  return memberGiven;
}

base::Result<void> CheckRequiredOptions(const ShellCommand& command, const GivenOptions& given) {
  std::string missing;
  for (const auto& [name, option] : MergedOptions(command).byName) {
    if (!option->required || given.Given(*option)) continue;
    if (!missing.empty()) missing += "\", \"";
    missing += name;
  }
  if (missing.empty()) return {};
  return base::Fail("required flag(s) \"" + missing + "\" not set");
}

base::Result<void> CheckOptionGroups(const ShellCommand& command, const GivenOptions& given) {
  const OptionSet& options = MergedOptions(command);
  std::map<std::string, bool> groupGiven;  // ascending order of the recorded text
  for (const auto& [name, option] : options.byName) {
    for (const std::string& group : option->groups) {
      if (groupGiven.contains(group)) continue;
      if (std::optional<bool> met = GroupGiven(options, group, given)) groupGiven[group] = *met;
    }
  }
  for (const auto& [group, met] : groupGiven) {
    if (!met) {
      return base::Fail("at least one of the flags in the group [" + group + "] is required");
    }
  }
  return {};
}

}  // namespace shell

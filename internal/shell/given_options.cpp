/*
 * Keeps switch values in this object, lets other options write their own variable, and records an
 * occurrence after its text was accepted.
 */
#include "internal/shell/given_options.h"

namespace shell {

base::Result<void> GivenOptions::Apply(const ShellOption& option, std::string_view text) {
  if (option.IsSwitch()) {
    auto value = ParseBool(text);
    RETURN_IF_ERROR(value);
    switches_[&option] = *value;
  } else {
    // True for the first occurrence, as the insert comes later.
    RETURN_IF_ERROR(option.Set(text, !Given(option)));
  }
  given_.insert(&option);
  return {};
}

bool GivenOptions::BoolValue(const ShellOption& option) const {
  if (option.IsSwitch()) {
    auto found = switches_.find(&option);
    return found != switches_.end() && found->second;
  }
  return option.kind == ValueKind::Bool && *std::get<bool*>(option.value);
}

}  // namespace shell

#include "internal/shell/completion_directive.h"

#include <string_view>
#include <utility>

namespace shell {

std::string DirectiveNames(unsigned directive) {
  static constexpr std::pair<unsigned, std::string_view> kNames[] = {
      {kDirectiveError, "error"},
      {kDirectiveNoSpace, "no space"},
      {kDirectiveNoFileComp, "no file completion"},
      {kDirectiveFilterFileExt, "filter file extensions"},
      {kDirectiveFilterDirs, "filter directories"},
      {kDirectiveKeepOrder, "keep order"},
  };
  std::string names;
  for (const auto& [bit, name] : kNames) {
    if ((directive & bit) == 0) continue;
    if (!names.empty()) names += ", ";
    names += name;
  }
  return names.empty() ? "default" : names;
}

}  // namespace shell

/*
 * Checks the whole usage text of one command that has options of each value kind, so a change in
 * wording, row order or spacing shows up here.
 */
#include "internal/shell/help.h"

#include <gtest/gtest.h>

#include "internal/shell/run_context.h"

namespace shell {
namespace {

TEST(OptionTable, ValueNamesLineBreaksAndDefaults) {
  ShellCommand command;
  command.use = "tool";
  std::string text, quoted;
  bool flag = false, on = false;
  StringList list;
  StringMap map;
  DefineString(LocalOptions(command), "path", "p", text, "", "the `file` to read");
  DefineString(LocalOptions(command), "quoted", "", quoted, "a\"b", "two lines\nof usage");
  DefineBool(LocalOptions(command), "on", "", on, true, "starts on");
  DefineBool(LocalOptions(command), "flag", "", flag, false, "a flag");
  DefineStringArray(LocalOptions(command), "list", "", list, std::vector<std::string>{"a,b", "c"},
                    "a list");
  DefineStringMap(LocalOptions(command), "map", "", map,
                  std::map<std::string, std::string>{{"z", "1"}, {"a", "x y"}}, "a map");
  command.action = [](RunContext&, const std::vector<std::string>&) -> base::Result<void> {
    return {};
  };
  MergeOptionSets(command);
  // The longest left part, that of --map, has 26 characters, so usages start after 29, and the
  // second line of --quoted is indented by the same 29. Rows come by name, not in definition
  // order. An empty string and a false bool get no default note.
  EXPECT_EQ(UsageText(command), R"(Usage:
  tool [flags]

Flags:
      --flag                 a flag
      --list stringArray     a list (default ["a,b",c])
      --map stringToString   a map (default [a=x y,z=1])
      --on                   starts on (default true)
  -p, --path file            the file to read
      --quoted string        two lines
                             of usage (default "a\"b")
)");
}

}  // namespace
}  // namespace shell

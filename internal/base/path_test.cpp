/*
 * Checks the slash path functions with a table of joins and a few direct calls.
 */
#include "internal/base/path.h"

#include <gtest/gtest.h>

namespace base {
namespace {

// For "a" and "../../c", the first ".." removes "a" and the second has nothing to remove, so it
// stays: "../c". Backslashes are ordinary characters here.
TEST(SlashPath, JoinCleansLexically) {
  struct Case {
    const char *first, *second, *want;
  } cases[] = {
      {".", "ca.crt", "ca.crt"},
      {"", "ca.crt", "ca.crt"},
      {"out", "", "out"},
      {"", "", ""},
      {"out/", "ca.crt", "out/ca.crt"},
      {"out//sub///", "x", "out/sub/x"},
      {"./a/./b", "c", "a/b/c"},
      {"a/b/..", "c", "a/c"},
      {"a", "../../c", "../c"},
      {"../..", "c", "../../c"},
      {"/", "..", "/"},
      {"/..", "x", "/x"},
      {"/", "", "/"},
      {"C:\\Users\\u\\AppData\\Roaming", "keyvane", "C:\\Users\\u\\AppData\\Roaming/keyvane"},
      {"dir", "sub/name.crt", "dir/sub/name.crt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JoinSlashPath(c.first, c.second), c.want) << c.first << " + " << c.second;
  }
}

TEST(SlashPath, CleanOfEmptyIsDot) {
  EXPECT_EQ(CleanSlashPath(""), ".");
  // Relative paths that cancel out become ".", but a rooted one keeps its "/".
  EXPECT_EQ(CleanSlashPath("a/.."), ".");
  EXPECT_EQ(CleanSlashPath("//"), "/");
}

}  // namespace
}  // namespace base

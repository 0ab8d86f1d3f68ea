/*
 * Checks the configuration folder rules of the three systems on any of them, with made-up
 * environments in place of the real one.
 */
#include "internal/base/platform.h"

#include <gtest/gtest.h>

#include <map>

namespace base {
namespace {

// The lambda holds its own copy of the map, so the Environment stays valid after the argument is
// gone.
Environment envOf(std::map<std::string, std::string> vars) {
  return [vars](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

TEST(UserConfigDir, WindowsTakesAppDataUnchanged) {
  EXPECT_EQ(WindowsUserConfigDir(envOf({{"AppData", "relative\\dir"}})).value(), "relative\\dir");
  // A missing variable and an empty one must give the same error.
  for (auto env : {envOf({}), envOf({{"AppData", ""}})}) {
    auto dir = WindowsUserConfigDir(env);
    ASSERT_FALSE(dir);
    EXPECT_EQ(dir.error().message(), "%AppData% is not defined");
  }
}

TEST(UserConfigDir, LinuxPrefersXdgThenHome) {
  EXPECT_EQ(LinuxUserConfigDir(envOf({{"XDG_CONFIG_HOME", "/x"}, {"HOME", "/h"}})).value(), "/x");
  // An empty XDG_CONFIG_HOME must not win over HOME.
  EXPECT_EQ(LinuxUserConfigDir(envOf({{"XDG_CONFIG_HOME", ""}, {"HOME", "/h"}})).value(),
            "/h/.config");
  // With neither variable usable, the message names both.
  auto none = LinuxUserConfigDir(envOf({{"HOME", ""}}));
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(), "no configuration folder: set XDG_CONFIG_HOME or HOME");
}

TEST(UserConfigDir, MacUsesApplicationSupport) {
  EXPECT_EQ(MacUserConfigDir(envOf({{"HOME", "/Users/u"}})).value(),
            "/Users/u/Library/Application Support");
  EXPECT_FALSE(MacUserConfigDir(envOf({})));
}

}  // namespace
}  // namespace base

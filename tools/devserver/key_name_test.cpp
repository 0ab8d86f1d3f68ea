#include "tools/devserver/key_name.h"

#include <gtest/gtest.h>

namespace devserver {
namespace {

TEST(KeyName, AcceptsOnlyCanonicalUnpaddedBase64Url) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {"", true},     {"YQ", true},    {"YWI", true},    {"YWJj", true},  {"-_-_", true},
      {"_w", true},   {"a", false},    {"YQ=", false},   {"YQ==", false}, {"YR", false},
      {"YWJ", false}, {"a+b/", false}, {"YW Jj", false}, {"%59Q", false}, {"YWJjZ", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsCanonicalBase64Url(c.text), c.valid) << c.text;
}

TEST(KeyName, FindsTheOneKeyParameter) {
  struct Case {
    const char* query;
    std::optional<std::string> key;
  };
  const Case cases[] = {
      {"key=YQ", "YQ"},
      {"key=", ""},
      {"x=1&key=YWI&y", "YWI"},
      {"", std::nullopt},
      {"kee=YQ", std::nullopt},
      {"key=YQ&key=YQ", std::nullopt},
      {"a=b?key=YQ", std::nullopt},
      {"key=YR", std::nullopt},
      {"Key=YQ", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyFromQuery(c.query), c.key) << c.query;
}

TEST(KeyName, FileNamesStayInsideTheFolderAndApart) {
  EXPECT_EQ(FileNameForKey("YWJj"), "YWJj");
  EXPECT_EQ(FileNameForKey(""), "=empty");
  std::string longKey(300, 'A');
  std::string name = FileNameForKey(longKey);
  EXPECT_EQ(name.size(), 65u);
  EXPECT_EQ(name[0], '~');
  EXPECT_NE(FileNameForKey(longKey), FileNameForKey(std::string(300, 'B')));
  EXPECT_EQ(FileNameForKey(std::string(200, 'A')), std::string(200, 'A'));
}

}  // namespace
}  // namespace devserver

/*
 * Pins down which query texts name a key and which file name each key gets. The cases sit at the
 * edges: near misses of the canonical encoding, keys whose names could clash, the length where
 * hashing begins, and the border between earlier and present names. Changing an expected file name
 * here means that secrets already stored under the old name are no longer found.
 */
#include "tools/devserver/key_name.h"

#include <gtest/gtest.h>

#include <set>

#include "internal/base/ascii.h"

namespace devserver {
namespace {

TEST(KeyName, FindsTheOneCanonicalKeyParameter) {
  struct Case {
    const char* query;
    std::optional<std::string> key;
  };
  // "YQ" is 011000 010000: eight bits make "a" and the four left over are zero. "YR" ends in
  // 010001, so a spare bit is set and it is refused, as is "YWJ" with its spare bits 01.
  const Case cases[] = {
      {"key=YQ", "a"},
      {"key=", ""},
      {"x=1&key=YWI&y", "ab"},
      {"key=-_-_", "\xfb\xff\xbf"},
      {"key=_w", "\xff"},
      {"", std::nullopt},
      {"kee=YQ", std::nullopt},
      {"key=YQ&key=YQ", std::nullopt},
      {"a=b?key=YQ", std::nullopt},
      {"Key=YQ", std::nullopt},
      // Not canonical unpadded base64url.
      {"key=a", std::nullopt},
      {"key=YQ=", std::nullopt},
      {"key=YQ==", std::nullopt},
      {"key=YR", std::nullopt},
      {"key=YWJ", std::nullopt},
      {"key=a+b/", std::nullopt},
      {"key=YW Jj", std::nullopt},
      {"key=%59Q", std::nullopt},
      {"key=YWJjZ", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyFromQuery(c.query), c.key) << c.query;
}

// Names that a file system which ignores case would take for one, and the
// keys whose base64url text is a Windows device name.
TEST(KeyName, FileNamesStayApartWhereCaseIsIgnored) {
  EXPECT_EQ(FileNameForKey("aaa"), "616161.secret");
  EXPECT_EQ(FileNameForKey(""), ".secret");
  EXPECT_EQ(FileNameForKey("\x08\xe3\x35"), "08e335.secret") << "base64url COM1";
  std::set<std::string> folded;
  // "aaa" and "aaG" are YWFh and YWFH in base64url, the same once case is folded; in hexadecimal
  // they are 616161 and 616147.
  for (const std::string key : {"aaa", "aaG", "AAA", "\x08\xe3\x35", "\x2c\xf3\x35"}) {
    EXPECT_TRUE(folded.insert(base::AsciiLower(FileNameForKey(key))).second) << key;
  }
}

TEST(KeyName, LongKeysGetAHashedName) {
  std::string hex;
  for (int i = 0; i < 100; ++i) hex += "41";
  EXPECT_EQ(FileNameForKey(std::string(100, 'A')), hex + ".secret");
  // One byte past the longest plain key: 202 digits exceed the limit of 200.
  std::string name = FileNameForKey(std::string(101, 'A'));
  EXPECT_EQ(name.size(), 1 + 64 + 7u);
  EXPECT_EQ(name[0], '~');
  EXPECT_NE(name, FileNameForKey(std::string(101, 'B')));
}

TEST(KeyName, KnowsTheNamesOfEarlierVersions) {
  for (const char* name : {"YWFh", "YQ", "=empty",
                           "~0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"}) {
    EXPECT_TRUE(IsEarlierFileName(name)) << name;
  }
  // Present names must not pass for earlier ones: the dot is outside the base64url alphabet, and
  // the hashed name is longer than 65. A lone "a" carries six bits, too few for a byte.
  for (const std::string& name :
       {FileNameForKey("aaa"), FileNameForKey(""), FileNameForKey(std::string(300, 'x')),
        std::string(".tmp-00"), std::string("a"), std::string("YR"), std::string("desktop.ini")}) {
    EXPECT_FALSE(IsEarlierFileName(name)) << name;
  }
}

}  // namespace
}  // namespace devserver

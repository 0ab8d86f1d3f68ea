/*
 * Checks both encoders against one table covering empty input, each remainder of three and the
 * characters where the alphabets differ.
 */
#include "pkg/secretsclient/base64url.h"

#include <gtest/gtest.h>

namespace secretsclient {
namespace {

TEST(Base64, UrlFormHasNoPaddingAndTheSafeAlphabet) {
  // Bytes fb ff split into sextets 62, 63 and 60, hence "-_8" against "+/8=".
  struct Case {
    std::string bytes, url, standard;
  } cases[] = {
      {"", "", ""},
      {"a", "YQ", "YQ=="},
      {"ab", "YWI", "YWI="},
      {"abc", "YWJj", "YWJj"},
      {"\xfb\xff", "-_8", "+/8="},
      {"user:pa ss", "dXNlcjpwYSBzcw", "dXNlcjpwYSBzcw=="},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base64UrlEncode(c.bytes), c.url) << c.bytes;
    EXPECT_EQ(base64StdEncode(c.bytes), c.standard) << c.bytes;
  }
}

}  // namespace
}  // namespace secretsclient

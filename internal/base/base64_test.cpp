/*
 * Checks both encoders against fixed pairs, decodes the URL texts back, then feeds the decoder
 * texts it must refuse.
 */
#include "internal/base/base64.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(Base64, UrlFormHasNoPaddingAndTheSafeAlphabet) {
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
    EXPECT_EQ(Base64UrlEncode(c.bytes), c.url) << c.bytes;
    EXPECT_EQ(Base64StdEncode(c.bytes), c.standard) << c.bytes;
    EXPECT_EQ(Base64UrlDecode(c.url), c.bytes) << c.url;
  }
}

TEST(Base64, UrlDecodingTakesOnlyTheCanonicalText) {
  std::string allBytes;
  for (int b = 0; b < 256; ++b) allBytes.push_back(static_cast<char>(b));
  EXPECT_EQ(Base64UrlDecode(Base64UrlEncode(allBytes)), allBytes);
  EXPECT_EQ(Base64UrlDecode("_w"), "\xff");
  // "a", "YW Jj" and "YWJjZ" fail by their length, one more than a multiple of 4. "YR" and "YWJ"
  // use only valid characters but leave the nonzero bits 0001 and 01.
  for (const char* text : {"a", "YQ=", "YQ==", "YR", "YWJ", "a+b/", "YW Jj", "%59Q", "YWJjZ"}) {
    EXPECT_EQ(Base64UrlDecode(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace base

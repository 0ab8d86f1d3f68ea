#include "pkg/secretsclient/response_body.h"

#include <gtest/gtest.h>

#include <string>

namespace secretsclient {
namespace {

// "hi", gzip-compressed.
const std::string kPackedHi(
    "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xcb\xc8\x04\x00\xac\x2a"
    "\x93\xd8\x02\x00\x00\x00",
    22);

// Only a Content-Encoding of exactly "gzip", in any case, is inflated; the
// bytes of any other body are kept as they came. Each body comes in two pieces.
TEST(ResponseBody, InflatesGzipAndKeepsAnythingElse) {
  struct Case {
    std::string contentEncoding;
    std::string bytes;
    std::string body;
  } cases[] = {
      {"gzip", kPackedHi, "hi"},
      {"GZip", kPackedHi, "hi"},
      {"gzip, identity", kPackedHi, kPackedHi},
      {"x-gzip", kPackedHi, kPackedHi},
      {"gzi", kPackedHi, kPackedHi},
      {"", "plain", "plain"},
      {"identity", "plain", "plain"},
      {"gzip", "", ""},
  };
  for (const auto& c : cases) {
    ResponseBody body;
    body.begin(c.contentEncoding, c.bytes.size());
    std::string_view bytes = c.bytes;
    ASSERT_TRUE(body.append(bytes.substr(0, bytes.size() / 2))) << c.contentEncoding;
    ASSERT_TRUE(body.append(bytes.substr(bytes.size() / 2))) << c.contentEncoding;
    ASSERT_TRUE(body.finish()) << c.contentEncoding;
    EXPECT_EQ(body.take(), c.body) << c.contentEncoding;
  }
}

TEST(ResponseBody, GzipFaultsAreTheDecodersReasons) {
  ResponseBody invalid;
  invalid.begin("gzip", std::nullopt);
  auto appended = invalid.append("plain");
  ASSERT_FALSE(appended);
  EXPECT_TRUE(appended.error().message().starts_with("gzip: invalid compressed data: "))
      << appended.error().message();

  ResponseBody cut;
  cut.begin("gzip", std::nullopt);
  ASSERT_TRUE(cut.append(kPackedHi.substr(0, kPackedHi.size() - 4)));
  EXPECT_EQ(cut.finish().error().message(), "gzip: unexpected end of compressed data");
}

}  // namespace
}  // namespace secretsclient

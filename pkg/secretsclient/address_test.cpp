#include "pkg/secretsclient/address.h"

#include <gtest/gtest.h>

#include <string>

namespace secretsclient {
namespace {

struct Resolution {
  std::string location;
  std::string text;  // the resolved address, or the error
  std::string host;
  std::string target;
};

// RFC 3986's examples of reference resolution (section 5.4) against its base,
// and references that end with no host. The text, the host and the target
// must agree: a text that reads as another host would name a server that is
// never contacted.
TEST(ResolveLocation, FollowsReferenceResolution) {
  const Address base = parseAddress("https://a/b/c/d;p?q").value();
  const Resolution cases[] = {
      {"g", "https://a/b/c/g", "a", "/b/c/g"},
      {"./g", "https://a/b/c/g", "a", "/b/c/g"},
      {"g/", "https://a/b/c/g/", "a", "/b/c/g/"},
      {"/g", "https://a/g", "a", "/g"},
      {"//g", "https://g", "g", "/"},
      {"?y", "https://a/b/c/d;p?y", "a", "/b/c/d;p?y"},
      {"g?y#s", "https://a/b/c/g?y#s", "a", "/b/c/g?y"},
      {"", "https://a/b/c/d;p?q", "a", "/b/c/d;p?q"},
      {".", "https://a/b/c/", "a", "/b/c/"},
      {"..", "https://a/b/", "a", "/b/"},
      {"../..", "https://a/", "a", "/"},
      {"../../../g", "https://a/g", "a", "/g"},
      {"/./g", "https://a/g", "a", "/g"},
      {"/../g", "https://a/g", "a", "/g"},
      {"g;x=1/../y", "https://a/b/c/y", "a", "/b/c/y"},
      {"https:g", "https:g", "", "g"},
      // Dot segments that leave a path starting with "//".
      {"/..//x/y", "https://a//x/y", "a", "//x/y"},
      {"/.//x", "https://a//x", "a", "//x"},
      {"https:.///evil.example:444/steal", "https:/.//evil.example:444/steal", "",
       "/.//evil.example:444/steal"},
      {"https:/..//evil.example/x", "https:/.//evil.example/x", "", "/.//evil.example/x"},
      {"https:a/../b", "https:/b", "", "/b"},
      // Percent-encoded characters are kept: "%2F" is not a segment break and
      // "%2E%2E" no dot segment.
      {"/x%2Fy", "https://a/x%2Fy", "a", "/x%2Fy"},
      {"g%2F..%2Fh;x=%3B", "https://a/b/c/g%2F..%2Fh;x=%3B", "a", "/b/c/g%2F..%2Fh;x=%3B"},
      {"/m/%2E%2E/n?k=%2F", "https://a/m/%2E%2E/n?k=%2F", "a", "/m/%2E%2E/n?k=%2F"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    auto resolved = resolveLocation(base, c.location);
    ASSERT_TRUE(resolved) << resolved.error().message();
    EXPECT_EQ(resolved->text, c.text);
    EXPECT_EQ(resolved->host, c.host);
    EXPECT_EQ(resolved->target, c.target);
    // The text parses back to the same host and target.
    auto again = parseAddress(resolved->text);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->host, c.host);
    EXPECT_EQ(again->target, c.target);
  }
}

}  // namespace
}  // namespace secretsclient

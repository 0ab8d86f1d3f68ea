#include "internal/clis/certloom/ip_address.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <arpa/inet.h>
#endif

namespace certloom {
namespace {

TEST(IpAddressTest, AcceptsStandardFormsOnly) {
  struct {
    std::string text;
    bool valid;
    bool ipv4 = false;
  } cases[] = {
      {"127.0.0.1", true, true},
      {"0.0.0.0", true, true},
      {"255.255.255.255", true, true},
      {"::ffff:192.0.2.1", true, true},
      {"::1", true},
      {"::", true},
      {"2001:DB8::1", true},
      {"1:2:3:4:5:6:7:8", true},
      {"1:2:3:4:5:6:1.2.3.4", true},
      {"::192.0.2.1", true},
      {"10.0.0.256", false},
      {"192.168.001.1", false},
      {"01.2.3.4", false},
      {"1.2.3", false},
      {"1.2.3.4.5", false},
      {"0x1.2.3.4", false},
      {"fe80::1%eth0", false},
      {"[::1]", false},
      {"1.2.3.4:80", false},
      {" 1.2.3.4", false},
      {"1.2.3.4 ", false},
      {"1.2.3.4\n", false},
      {"", false},
      {"1::2::3", false},
      {"12345::", false},
      {"1.2.3.4,5.6.7.8", false},
      {"::ffff:01.2.3.4", false},
      {std::string("1.2.3.4\0", 8), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto address = parseIpAddress(c.text);
    ASSERT_EQ(address.has_value(), c.valid);
    if (address) {
      EXPECT_EQ(isIpv4(*address), c.ipv4);
    }
  }
  EXPECT_EQ(*parseIpAddress("::ffff:192.0.2.1"), *parseIpAddress("192.0.2.1"));
}

TEST(IpAddressTest, FillsTheGapWithZeroGroups) {
  IpAddress expected{};
  expected[0] = 0x20;
  expected[1] = 0x01;
  expected[14] = 0xab;
  expected[15] = 0xcd;
  EXPECT_EQ(*parseIpAddress("2001::abcd"), expected);
  EXPECT_EQ(*parseIpAddress("2001:0:0:0:0:0:0:ABCD"), expected);
}

#ifndef _WIN32
// The parser is the programs' own so that every system takes the same texts;
// the C library's inet_pton is the reference for which texts those are.
TEST(IpAddressTest, AgreesWithTheCLibrary) {
  const char* texts[] = {
      "1.2.3.4",
      "0.0.0.0",
      "1.2.3.04",
      "1.2.3.",
      ".1.2.3",
      "1..2.3",
      "256.1.1.1",
      "1.2.3.4.",
      "4294967297.0.0.1",
      "::",
      ":",
      ":::",
      "::1",
      "1::",
      "1:",
      ":1",
      "1::2",
      "1:::2",
      "::1::",
      "1:2:3:4:5:6:7::",
      "::2:3:4:5:6:7:8",
      "1:2:3:4:5:6:7:8",
      "1:2:3:4:5:6:7:8:9",
      "1:2:3:4::5:6:7:8",
      "1:2:3:4:5:6:7:8::",
      "::1.2.3.4",
      "::1.2.3.4:1",
      "1:2:3:4:5:6:7:1.2.3.4",
      "1:2:3:4:5::1.2.3.4",
      "1:2:3:4:5:6::1.2.3.4",
      "::ffff:1.2.3.256",
      "0000::",
      "00000::",
      "abcd:EF01::",
      "g::",
      "::1.2.3",
      "1.2.3.4::",
      "1:2:3:4:5:6:1.2.3.4:5",
      "::0.0.0.0",
      "fe80::1%1",
      "::12345",
      "1:2:3:4:5:6:7:8:",
  };
  for (std::string_view text : texts) {
    SCOPED_TRACE(text);
    std::string copy(text);
    unsigned char bytes[16];
    bool valid = copy.find(':') == std::string::npos
                     ? inet_pton(AF_INET, copy.c_str(), bytes) == 1
                     : inet_pton(AF_INET6, copy.c_str(), bytes) == 1;
    EXPECT_EQ(parseIpAddress(text).has_value(), valid);
    if (valid && copy.find(':') != std::string::npos) {
      EXPECT_TRUE(std::equal(bytes, bytes + 16, parseIpAddress(text)->begin()));
    }
  }
}
#endif

}  // namespace
}  // namespace certloom

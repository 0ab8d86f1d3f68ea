#include "internal/clis/certloom/ip_address.h"

#include <gtest/gtest.h>

namespace certloom {
namespace {

TEST(IpAddressTest, AcceptsStandardFormsOnly) {
  struct {
    std::string text;
    bool valid;
    bool ipv4 = false;
  } cases[] = {
      {"127.0.0.1", true, true},       {"0.0.0.0", true, true},
      {"255.255.255.255", true, true}, {"::ffff:192.0.2.1", true, true},
      {"::1", true},                   {"::", true},
      {"2001:DB8::1", true},           {"1:2:3:4:5:6:7:8", true},
      {"1:2:3:4:5:6:1.2.3.4", true},   {"::192.0.2.1", true},
      {"10.0.0.256", false},           {"192.168.001.1", false},
      {"01.2.3.4", false},             {"1.2.3", false},
      {"1.2.3.4.5", false},            {"0x1.2.3.4", false},
      {"fe80::1%eth0", false},         {"[::1]", false},
      {"1.2.3.4:80", false},           {" 1.2.3.4", false},
      {"1.2.3.4 ", false},             {"1.2.3.4\n", false},
      {"", false},                     {"1::2::3", false},
      {"12345::", false},              {"1.2.3.4,5.6.7.8", false},
      {"::ffff:01.2.3.4", false},      {std::string("1.2.3.4\0", 8), false},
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

}  // namespace
}  // namespace certloom

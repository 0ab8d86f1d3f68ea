#include "pkg/pki/der.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace pki {
namespace {

using namespace std::string_literals;

TEST(DerHeaderTest, ShortAndLongFormLengths) {
  struct {
    std::size_t length;
    std::string header;
  } cases[] = {
      {0, "\x30\x00"s},
      {0x7f, "\x30\x7f"s},
      {0x80, "\x30\x81\x80"s},
      {0xff, "\x30\x81\xff"s},
      {0x100, "\x30\x82\x01\x00"s},
      {0x7fff, "\x30\x82\x7f\xff"s},
      {0x8000, "\x30\x82\x80\x00"s},
      {0x10000, "\x30\x83\x01\x00\x00"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    ASSERT_EQ(DerHeaderSize(c.length), c.header.size());
    std::array<unsigned char, 16> out{};
    unsigned char* end = PutDerHeader(out.data(), 0x30, c.length);
    auto written = static_cast<std::size_t>(end - out.data());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data()), written), c.header);
  }
}

}  // namespace
}  // namespace pki

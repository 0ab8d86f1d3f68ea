// IP addresses as certloom reads them for --ips: whatever it takes, the C
// library takes too, as the same address (it takes more: leading zeros and
// the like).
#include "internal/clis/certloom/ip_address.h"

#include <arpa/inet.h>

#include <cstring>
#include <string>

#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = fuzz::text(data, size);
  auto address = certloom::parseIpAddress(input);
  if (!address) return 0;
  std::string text(input);
  FUZZ_CHECK(text.find('\0') == std::string::npos);
  unsigned char bytes[16] = {};
  if (text.find(':') == std::string::npos) {
    FUZZ_CHECK(inet_pton(AF_INET, text.c_str(), bytes) == 1);
    FUZZ_CHECK(certloom::isIpv4(*address) && std::memcmp(bytes, address->data() + 12, 4) == 0);
  } else {
    FUZZ_CHECK(inet_pton(AF_INET6, text.c_str(), bytes) == 1);
    FUZZ_CHECK(std::memcmp(bytes, address->data(), 16) == 0);
  }
  return 0;
}

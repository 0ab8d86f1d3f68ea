// IP addresses as certloom reads them for --ips, against the C library's
// inet_pton in both directions: what one takes the other takes, as the same
// address. glibc's inet_pton is as strict as certloom here (no leading zero
// in an IPv4 field, at most four digits in an IPv6 group, no zone, no
// brackets), so the list of exceptions is empty; a C library that takes
// more would have them listed here. A text with a NUL byte, which inet_pton
// cannot be given, is refused.
#include "internal/clis/certloom/ip_address.h"

#include <arpa/inet.h>

#include <cstring>
#include <string>

#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = fuzz::text(data, size);
  auto address = certloom::parseIpAddress(input);
  if (input.find('\0') != std::string_view::npos) {
    FUZZ_CHECK(!address);
    return 0;
  }
  std::string text(input);
  const bool v6 = text.find(':') != std::string::npos;
  unsigned char bytes[16] = {};
  const bool theirs = inet_pton(v6 ? AF_INET6 : AF_INET, text.c_str(), bytes) == 1;
  FUZZ_CHECK(address.has_value() == theirs);
  if (!address) return 0;
  if (v6) {
    FUZZ_CHECK(std::memcmp(bytes, address->data(), 16) == 0);
  } else {
    FUZZ_CHECK(certloom::isIpv4(*address) && std::memcmp(bytes, address->data() + 12, 4) == 0);
  }
  return 0;
}

#include "internal/clis/certloom/ip_address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <string>

namespace certloom {

std::optional<IpAddress> parseIpAddress(std::string_view text) {
  // The system parser stops at nothing it does not know, so an embedded NUL
  // must not cut the text short.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  std::string copy(text);
  IpAddress address{};
  if (copy.find(':') == std::string::npos) {
    // inet_pton refuses leading zeros and anything but four decimal fields.
    if (::inet_pton(AF_INET, copy.c_str(), address.data() + 12) != 1) return std::nullopt;
    address[10] = address[11] = 0xff;
    return address;
  }
  if (::inet_pton(AF_INET6, copy.c_str(), address.data()) != 1) return std::nullopt;
  return address;
}

bool isIpv4(const IpAddress& address) {
  return std::all_of(address.begin(), address.begin() + 10, [](std::uint8_t b) { return b == 0; }) &&
         address[10] == 0xff && address[11] == 0xff;
}

}  // namespace certloom

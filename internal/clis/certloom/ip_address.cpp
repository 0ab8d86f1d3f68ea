#include "internal/clis/certloom/ip_address.h"

#include <algorithm>

#include "internal/base/ascii.h"

namespace certloom {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Exactly four decimal fields of at most 255, without leading zeros.
std::optional<std::array<std::uint8_t, 4>> parseIpv4(std::string_view text) {
  std::array<std::uint8_t, 4> bytes{};
  std::size_t i = 0;
  for (std::size_t field = 0;; ++field) {
    std::size_t start = i;
    unsigned value = 0;
    while (i < text.size() && isDigit(text[i])) {
      value = value * 10 + static_cast<unsigned>(text[i++] - '0');
      if (value > 255) return std::nullopt;
    }
    std::size_t digits = i - start;
    if (digits == 0 || (digits > 1 && text[start] == '0')) return std::nullopt;
    bytes[field] = static_cast<std::uint8_t>(value);
    if (field == 3) {
      if (i != text.size()) return std::nullopt;
      return bytes;
    }
    if (i == text.size() || text[i] != '.') return std::nullopt;
    ++i;
  }
}

// Groups of one to four hex digits separated by ':', at most one "::" that
// stands for one or more zero groups, and an optional IPv4 part at the end.
std::optional<IpAddress> parseIpv6(std::string_view text) {
  IpAddress address{};
  std::size_t filled = 0;
  std::optional<std::size_t> gap;  // where "::" stands, in bytes
  std::size_t i = 0;
  if (text.starts_with("::")) {
    gap = 0;
    i = 2;
    if (i == text.size()) return address;
  } else if (text.starts_with(":")) {
    return std::nullopt;
  }
  for (;;) {
    std::size_t end = std::min(text.find(':', i), text.size());
    std::string_view field = text.substr(i, end - i);
    if (field.find('.') != std::string_view::npos) {
      auto ipv4 = parseIpv4(field);
      if (end != text.size() || filled > 12 || !ipv4) return std::nullopt;
      std::copy(ipv4->begin(), ipv4->end(), address.begin() + static_cast<std::ptrdiff_t>(filled));
      filled += 4;
      break;
    }
    if (field.empty() || field.size() > 4 || filled == 16) return std::nullopt;
    unsigned value = 0;
    for (char c : field) {
      int digit = base::HexValue(c);
      if (digit < 0) return std::nullopt;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    address[filled++] = static_cast<std::uint8_t>(value >> 8);
    address[filled++] = static_cast<std::uint8_t>(value & 0xff);
    if (end == text.size()) break;
    i = end + 1;
    if (i == text.size()) return std::nullopt;  // a trailing single ':'
    if (text[i] == ':') {
      if (gap) return std::nullopt;
      gap = filled;
      if (++i == text.size()) break;
    }
  }
  if (!gap) return filled == 16 ? std::optional(address) : std::nullopt;
  if (filled == 16) return std::nullopt;
  // Move the groups after "::" to the end and zero what they leave.
  auto first = address.begin() + static_cast<std::ptrdiff_t>(*gap);
  auto last = address.begin() + static_cast<std::ptrdiff_t>(filled);
  std::copy_backward(first, last, address.end());
  std::fill(first, address.end() - (last - first), std::uint8_t{0});
  return address;
}

}  // namespace

std::optional<IpAddress> parseIpAddress(std::string_view text) {
  if (text.find(':') != std::string_view::npos) return parseIpv6(text);
  auto ipv4 = parseIpv4(text);
  if (!ipv4) return std::nullopt;
  IpAddress address{};
  address[10] = address[11] = 0xff;
  std::copy(ipv4->begin(), ipv4->end(), address.begin() + 12);
  return address;
}

bool isIpv4(const IpAddress& address) {
  return std::all_of(address.begin(), address.begin() + 10,
                     [](std::uint8_t b) { return b == 0; }) &&
         address[10] == 0xff && address[11] == 0xff;
}

}  // namespace certloom

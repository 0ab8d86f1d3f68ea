// Strict parsing of IP address texts for subjectAltName entries.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace certloom {

/// An address in its 16-byte form (IPv4 as IPv4-mapped IPv6).
using IpAddress = std::array<std::uint8_t, 16>;

/// Dotted-quad IPv4 without leading zeros, or IPv6 text (optionally ending
/// in an IPv4 part). Zones, brackets, ports and white space are refused.
std::optional<IpAddress> parseIpAddress(std::string_view text);

/// True for IPv4 and IPv4-mapped IPv6 addresses, which are written as 4 bytes.
bool isIpv4(const IpAddress& address);

}  // namespace certloom

/*
 * Plain range checks on bytes, with no locale-dependent library call; the encoder takes its digits
 * from the single-digit function.
 */
#include "internal/base/ascii.h"

namespace base {

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

char HexDigit(unsigned value) { return "0123456789abcdef"[value & 0xF]; }

std::string HexEncode(std::string_view bytes) {
  std::string out;
  out.reserve(2 * bytes.size());
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    out.push_back(HexDigit(b >> 4));
    // HexDigit masks off the high half: 0xfb gives "f" from the shift above, then "b" here.
    out.push_back(HexDigit(b));
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace base

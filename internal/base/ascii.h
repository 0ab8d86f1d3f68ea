// ASCII text: case folding and hexadecimal digits, the same in every locale.
#pragma once

#include <string>
#include <string_view>

namespace base {

/// `text` with A to Z turned into a to z and every other byte as it is.
std::string AsciiLower(std::string_view text);

/// The lower-case hexadecimal digit of the low four bits of `value`.
char HexDigit(unsigned value);

/// Two lower-case hexadecimal digits for each byte of `bytes`.
std::string HexEncode(std::string_view bytes);

/// The value of a hexadecimal digit of either case, or -1 for any other character.
int HexValue(char c);

}  // namespace base

// Base64 in the two alphabets of RFC 4648: the standard one, padded with "=",
// and the URL-safe one without padding.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace base {

/// RFC 4648 section 4 alphabet, padded with "=".
std::string Base64StdEncode(std::string_view bytes);

/// The value of `c` in that alphabet, or -1 for a character outside it.
int Base64StdValue(char c);

/// RFC 4648 section 5 alphabet, no "=" padding.
std::string Base64UrlEncode(std::string_view bytes);

/// Decodes unpadded URL-safe base64 in its one canonical form: only the
/// alphabet's characters, no padding and the unused bits of the last
/// character zero, so that each byte string has exactly one text. Gives
/// nothing for any other text.
std::optional<std::string> Base64UrlDecode(std::string_view text);

}  // namespace base

// Base64 encodings: the URL-safe form without padding that carries keys in
// request addresses, and the standard padded form of Basic authorization.
#pragma once

#include <string>
#include <string_view>

namespace secretsclient {

/// RFC 4648 section 5 alphabet, no "=" padding.
std::string base64UrlEncode(std::string_view bytes);

/// RFC 4648 section 4 alphabet, padded with "=".
std::string base64StdEncode(std::string_view bytes);

}  // namespace secretsclient

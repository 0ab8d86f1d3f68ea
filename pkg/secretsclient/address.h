// Request addresses: what an exchange needs to know of an https address, and
// the resolution of a redirect's Location against it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "internal/base/error.h"

namespace secretsclient {

struct Address {
  std::string text;      // the address as given or as resolved
  std::string redacted;  // `text` with any password shown as "***"
  std::string referer;   // `text` without user information
  std::string scheme;    // lower case
  std::string host;      // a name, or an IP address without brackets
  bool hostIsIp = false;
  std::string port;                     // digits; "443" when the address gives none
  std::string hostHeader;               // host and port as written in the address
  std::string target;                   // the path (or "/") and the query, never the fragment
  std::optional<std::string> userInfo;  // "user:password", decoded
};

/// Parses an address reference; the error is the parser's reason alone.
base::Result<Address> parseAddress(std::string_view text);

/// `text` with the password of its user information shown as "***", found
/// lexically (between the first ":" after "://" and the last "@" before the
/// next "/"), for an address that does not parse.
std::string maskPasswordLexically(std::string_view text);

/// Resolves `location` against `base` (an address that parsed); the error is
/// the parser's reason alone.
base::Result<Address> resolveLocation(const Address& base, std::string_view location);

}  // namespace secretsclient

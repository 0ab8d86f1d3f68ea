// One request of an exchange: what it carries, the checks made before it
// goes out, and its header lines. The transport puts them on the wire as
// they are.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"
#include "pkg/secretsclient/address.h"

namespace secretsclient {

struct Request {
  std::string method;  // as the caller wrote it, or "GET" after a redirect
  Address address;
  std::optional<std::string_view> body;  // nullopt: none; an empty text is sent with a length of 0
  std::optional<std::string> referer;
};

/// Why no request can go to `address`: a scheme other than https, no host,
/// or a port that is not a number up to 65535.
base::Result<void> checkSendable(const Address& address);

struct HeaderLine {
  std::string name;
  std::string value;
};

/// The header lines of `request` in the order in which they are sent.
std::vector<HeaderLine> headerLines(const Request& request);

}  // namespace secretsclient

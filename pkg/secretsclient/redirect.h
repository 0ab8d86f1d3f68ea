// The redirect policy of an exchange: which answers are followed, the method,
// body and Referer of the request that follows, the limit on requests, and
// how failures name the request. No I/O: the transport sends request() and
// hands each response's status and Location to next().
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "internal/base/error.h"
#include "pkg/secretsclient/request.h"

namespace secretsclient {

/// Requests sent in one exchange at most, the first one included.
inline constexpr int kMaxRequests = 10;

class RedirectChain {
 public:
  RedirectChain(std::string_view method, Address address, std::optional<std::string_view> body);

  /// The request to send now.
  const Request& request() const { return request_; }

  /// `Method "address": `, the start of every failure of the request to send
  /// now. The method is the caller's, with its first letter upper case and the
  /// rest lower case, also after a redirect has changed the one sent.
  std::string errorPrefix() const;

  enum class Step {
    respond,  // the response ends the exchange
    follow,   // request() is now the next request
  };

  /// What a response with `status` and `location` (empty when it has none)
  /// calls for. Fails when the Location does not parse, or when the request
  /// it answered was the last one allowed.
  base::Result<Step> next(unsigned status, std::string_view location);

 private:
  std::string methodWord_;
  Request request_;
  int sent_ = 1;
};

}  // namespace secretsclient

/*
 * Builds an error's message from its cause's text and keeps a copy of the cause.
 */
#include "internal/base/error.h"

namespace base {

Error Error::Wrap(std::string_view format, const Error& cause) {
  std::string message;
  // Only the first "%w" is replaced; without one, the message omits the cause.
  auto at = format.find("%w");
  if (at == std::string_view::npos) {
    message = std::string(format);
  } else {
    message.append(format.substr(0, at));
    message.append(cause.message());
    message.append(format.substr(at + 2));
  }
  Error wrapped(std::move(message));
  wrapped.cause_ = std::make_shared<const Error>(cause);
  return wrapped;
}

}  // namespace base

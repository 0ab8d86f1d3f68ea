// Error values and the stop.
//
// An Error is a message that may wrap a cause. Operations that can fail
// return Result<T>; a Stop is thrown only where the behaviour is to end the
// flow of control instead of returning a failure.
#pragma once

#include <exception>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace base {

class Error {
 public:
  explicit Error(std::string message) : message_(std::move(message)) {}

  /// Wraps `cause` in `format`, whose "%w" is replaced by the cause's message
  /// ("reading config file: %w"). The cause stays reachable through cause().
  static Error Wrap(std::string_view format, const Error& cause);

  const std::string& message() const { return message_; }
  const Error* cause() const { return cause_.get(); }

 private:
  std::string message_;
  std::shared_ptr<const Error> cause_;
};

template <class T = void>
using Result = std::expected<T, Error>;

/// Shorthand for returning a failure: `return base::Fail("...")`.
inline std::unexpected<Error> Fail(std::string message) {
  return std::unexpected<Error>(Error(std::move(message)));
}
inline std::unexpected<Error> Fail(Error error) { return std::unexpected<Error>(std::move(error)); }

/// Returns the error of `result` (a Result, or an expression that gives one)
/// from the enclosing function when it holds one:
/// `RETURN_IF_ERROR(prepareFolder(path));`
#define RETURN_IF_ERROR(result)                              \
  do {                                                       \
    if (auto&& returnIfError_ = (result); !returnIfError_) { \
      return ::base::Fail(returnIfError_.error());           \
    }                                                        \
  } while (false)

/// Ends the flow of control with an error value; see the design notes on stops.
class Stop : public std::exception {
 public:
  explicit Stop(Error error) : error_(std::move(error)) {}
  explicit Stop(std::string message) : error_(std::move(message)) {}
  const Error& error() const { return error_; }
  const char* what() const noexcept override { return error_.message().c_str(); }

 private:
  Error error_;
};

/// Returns the value of `result`, or throws its error as a Stop.
template <class T>
T ValueOrStop(Result<T> result) {
  if (!result) throw Stop(std::move(result.error()));
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

}  // namespace base

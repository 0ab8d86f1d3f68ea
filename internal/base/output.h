// Writing to an output stream with the failure as an error value.
#pragma once

#include <functional>
#include <initializer_list>
#include <ostream>
#include <string_view>

#include "internal/base/error.h"

namespace base {

/// Writes `pieces` to `out` in order and flushes it. A write that fails (a
/// full disk, a closed descriptor, a pipe without reader) is an error value
/// whose message is the system's reason, so that lost output never counts as
/// success; the stream is then usable again.
Result<void> WriteAndFlush(std::ostream& out, std::initializer_list<std::string_view> pieces);

/// The same for output that `produce` writes to the stream it is handed, so
/// that a big output need never be whole in memory.
Result<void> WriteAndFlush(std::ostream& out, const std::function<void(std::ostream&)>& produce);

}  // namespace base

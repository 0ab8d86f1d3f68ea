// Turning OpenSSL's error queue into error values.
#pragma once

#include <string_view>

#include "internal/base/error.h"

namespace pki {

/// "`what`: reason" with the reason of the earliest queued OpenSSL error (the root cause),
/// or `what` alone when the queue is empty. Clears the queue.
base::Error OpensslError(std::string_view what);

}  // namespace pki

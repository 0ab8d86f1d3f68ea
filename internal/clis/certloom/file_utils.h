// Creating artifact files.
#pragma once

#include <string>
#include <string_view>

#include "internal/base/error.h"

namespace certloom {

/// Creates a new file at `path` with the permission bits `mode` (reduced by
/// the umask) and writes `data` to it. Anything already standing at the path,
/// a symbolic link included, makes it fail without touching it. A failed
/// write or close leaves the file in place, possibly incomplete.
base::Result<void> createFileWith(const std::string& path, std::string_view data, int mode);

}  // namespace certloom

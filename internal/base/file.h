// Reading whole files.
#pragma once

#include <string>

#include "internal/base/error.h"

namespace base {

/// Reads the whole file at `path` in one go. A failure names the operation,
/// the path and the system's reason: "open /x/y: No such file or directory",
/// "read /x: Is a directory".
Result<std::string> ReadWholeFile(const std::string& path);

}  // namespace base

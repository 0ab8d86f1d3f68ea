// The platform layer: the one place where operating systems differ and where
// the process environment is read.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "internal/base/error.h"

namespace base {

/// Looks up an environment variable; nullopt when it is not set.
using Environment = std::function<std::optional<std::string>(std::string_view name)>;

/// The process's own environment.
Environment ProcessEnvironment();

/// The user's configuration directory by each system's rule, given the environment.
Result<std::string> WindowsUserConfigDir(const Environment& env);
Result<std::string> LinuxUserConfigDir(const Environment& env);
Result<std::string> MacUserConfigDir(const Environment& env);

/// The rule of the system this program was built for.
Result<std::string> UserConfigDir(const Environment& env);

/// On Windows, when the parent process is "explorer.exe": prints the notice on
/// `err`, waits 5 seconds and ends the process with status 1. Elsewhere it does nothing.
void ExitIfStartedFromExplorer(std::ostream& err);

}  // namespace base

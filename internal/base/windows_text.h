// Windows only: the UTF-8 texts of the programs and the UTF-16 of the system.
#pragma once

#include <string>
#include <string_view>

namespace base {

/// UTF-8 to UTF-16; invalid sequences become U+FFFD.
std::wstring Widen(std::string_view text);
/// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view text);
/// The system's text for an error code from GetLastError, without the final
/// period and line end, as strerror gives it on POSIX systems.
std::string SystemMessage(unsigned long error);

}  // namespace base

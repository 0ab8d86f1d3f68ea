// Windows only: text for a console goes through the console's wide-character
// API, so that the programs' UTF-8 reads right whatever the console's code
// page. Files and pipes get the bytes unchanged.
#pragma once

#include <ostream>
#include <string_view>

namespace base {

/// Whether the standard handle `which` (STD_OUTPUT_HANDLE, STD_ERROR_HANDLE)
/// is a console.
bool IsConsole(unsigned long which);

/// Writes UTF-8 `text` to the console of the standard handle `which`; invalid
/// sequences show as U+FFFD. On failure the C runtime's _doserrno holds the
/// system's error.
bool WriteConsoleText(unsigned long which, std::string_view text);

/// Makes `stream` write to the console of `which`, unbuffered, for the rest
/// of the process, when that handle is a console.
void WriteStreamToConsole(std::ostream& stream, unsigned long which);

}  // namespace base

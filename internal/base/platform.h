// The platform layer: the one place where operating systems differ and where
// the process environment is read.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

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

/// The process's arguments after the program name, as UTF-8. On Windows they
/// come from the wide command line, not from `argv` in the ANSI code page.
std::vector<std::string> ProcessArguments(int argc, char** argv);

/// On Windows, standard input, output and error pass bytes unchanged: a line
/// ends in "\n", never "\r\n". Elsewhere they always do. On Windows, text
/// that std::cout or std::cerr writes to a console goes through the console's
/// wide-character API instead, so that UTF-8 reads right in any code page.
void UseBinaryStandardStreams();

/// A write to a pipe whose reader has gone fails with the system's reason,
/// as any failed write does, instead of ending the process with a signal
/// (POSIX systems). Windows has no such signal.
void FailWritesToPipesWithoutReader();

/// A standard descriptor that the caller closed would be handed out again by
/// the next file or socket opened, so that output meant for it went there. On
/// POSIX systems each closed one is held with a read-only /dev/null, which
/// keeps every write to it failing; Windows hands out no such numbers.
void HoldClosedStandardStreams();

/// The set-up of a program's process before it reads its command line:
/// closed standard descriptors held, binary standard streams, writes to a
/// pipe without reader failing. Returns the process's arguments.
std::vector<std::string> StartProgram(int argc, char** argv);

/// How many files and sockets the process may hold open at once (POSIX
/// systems: the soft RLIMIT_NOFILE); nullopt where the system sets no such
/// limit on a process, as on Windows, or where it is unlimited.
std::optional<std::size_t> OpenDescriptorLimit();

/// Writes `text` to standard error directly, without the C++ streams: for a
/// process that is about to end abnormally.
void WriteStandardError(std::string_view text);
/// Writes the calling thread's stack, one frame a line, to standard error.
void WriteStackTrace();

/// Forgets the reason that the last failed write through the C library left.
void ClearWriteFailureReason();
/// The system's reason for the last failed write through the C library since
/// ClearWriteFailureReason(), nullopt when it left none: the text for errno,
/// on Windows the system's text for the Windows error the C runtime kept.
std::optional<std::string> WriteFailureReason();

/// `time` in the local time zone.
std::tm LocalCalendarTime(std::time_t time);

/// Calls `onEnd` from another thread when standard input, a pipe, reaches its
/// end: on Windows the way a parent stops a server it started, since a
/// process without a console gets no Ctrl-Break. Elsewhere it does nothing.
void CallWhenStandardInputPipeEnds(std::function<void()> onEnd);

/// On Windows, when the parent process is "explorer.exe": prints the notice on
/// `err`, waits 5 seconds and ends the process with status 1. Elsewhere it does nothing.
void ExitIfStartedFromExplorer(std::ostream& err);

}  // namespace base

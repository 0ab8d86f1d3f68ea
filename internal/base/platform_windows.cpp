/*
 * Implements the platform layer with the Windows API, converting between UTF-8 and wide text at
 * the border. UseBinaryStandardStreams sets up the standard streams, while WriteStandardError goes
 * past them to the console or the raw handle and also carries the stack trace.
 * ExitIfStartedFromExplorer relies on a walk through the process list to find the parent's name.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it needs.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

#include "internal/base/console_windows.h"
#include "internal/base/platform.h"
#include "internal/base/windows_text.h"

namespace base {

Environment ProcessEnvironment() {
  return [](std::string_view name) -> std::optional<std::string> {
    std::wstring wide = Widen(name);
    // The size counts the terminator, so a variable set to "" gives 1.
    DWORD size = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring value(size, L'\0');
    // The second call returns the length without the terminator, so the resize drops it: for "abc"
    // the first call gives 4 and this one 3.
    value.resize(GetEnvironmentVariableW(wide.c_str(), value.data(), size));
    return Narrow(value);
  };
}

std::vector<std::string> ProcessArguments(int, char**) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (wide == nullptr) return arguments;
  // Starts at 1 to leave out the program name.
  for (int i = 1; i < count; ++i) arguments.push_back(Narrow(wide[i]));
  // CommandLineToArgvW returns the pointers and strings as one block, so a single LocalFree
  // releases them.
  LocalFree(wide);
  return arguments;
}

void UseBinaryStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  WriteStreamToConsole(std::cout, STD_OUTPUT_HANDLE);
  WriteStreamToConsole(std::cerr, STD_ERROR_HANDLE);
}

void HoldClosedStandardStreams() {}

void FailWritesToPipesWithoutReader() {}

// Sockets and files are handles, with no small limit per process.
std::optional<std::size_t> OpenDescriptorLimit() { return std::nullopt; }

// The C runtime keeps the Windows error of a failed write in _doserrno and
// maps it to a coarser errno.
void ClearWriteFailureReason() {
  errno = 0;
  _doserrno = 0;
}

std::optional<std::string> WriteFailureReason() {
  // Asked first because it is the more exact of the two; errno serves for failures that left no
  // Windows error.
  if (_doserrno != 0) return SystemMessage(static_cast<unsigned long>(_doserrno));
  if (errno == 0) return std::nullopt;
  return std::strerror(errno);
}

void WriteStandardError(std::string_view text) {
  // A console gets its text through WriteConsoleText; a file or pipe gets the bytes unchanged
  // below.
  if (IsConsole(STD_ERROR_HANDLE)) {
    WriteConsoleText(STD_ERROR_HANDLE, text);
    return;
  }
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err == nullptr || err == INVALID_HANDLE_VALUE) return;
  while (!text.empty()) {
    DWORD n = 0;
    // Stopping at zero bytes as well keeps the loop from running forever when no progress is made.
    if (!WriteFile(err, text.data(), static_cast<DWORD>(text.size()), &n, nullptr) || n == 0)
      return;
    text.remove_prefix(n);
  }
}

void WriteStackTrace() {
  void* frames[62];
  // Takes at most 62 frames and writes bare addresses, without looking up names.
  USHORT count = CaptureStackBackTrace(0, 62, frames, nullptr);
  for (USHORT i = 0; i < count; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "%p\n", frames[i]);
    WriteStandardError(line);
  }
}

std::tm LocalCalendarTime(std::time_t time) {
  std::tm local{};
  localtime_s(&local, &time);
  return local;
}

void CallWhenStandardInputPipeEnds(std::function<void()> onEnd) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  // Only a pipe is watched; with a console, a file or no input at all, `onEnd` is never called.
  if (in == nullptr || in == INVALID_HANDLE_VALUE || GetFileType(in) != FILE_TYPE_PIPE) return;
  std::thread([in, onEnd = std::move(onEnd)] {
    char buffer[256];
    DWORD n = 0;
    // Throws away what arrives and waits for the end or an error. The program must not read
    // standard input itself, since this thread would take bytes from it.
    while (ReadFile(in, buffer, sizeof buffer, &n, nullptr) && n > 0) {
    }
    // Runs on the detached thread, so whatever `onEnd` uses must still exist at that time and
    // allow use from another thread.
    onEnd();
  }).detach();
}

namespace {

// The executable name of the parent process; empty when the process list
// cannot be read or the parent is not in it.
std::string parentExecutableName() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return "";
  const DWORD self = GetCurrentProcessId();
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  DWORD parent = 0;
  bool found = false;
  // The first walk finds this process's own entry, which holds the parent's id.
  for (BOOL ok = Process32FirstW(snapshot, &entry); ok; ok = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == self) {
      parent = entry.th32ParentProcessID;
      found = true;
      break;
    }
  }
  std::string name;
  entry.dwSize = sizeof(entry);
  // A second walk from the start is needed because the parent may be listed before this process.
  // If the first walk found nothing, it is skipped and the name stays empty.
  for (BOOL ok = found && Process32FirstW(snapshot, &entry); ok;
       ok = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == parent) {
      name = Narrow(static_cast<const wchar_t*>(entry.szExeFile));
      break;
    }
  }
  CloseHandle(snapshot);
  return name;
}

}  // namespace

void ExitIfStartedFromExplorer(std::ostream& err) {
  // The comparison is exact, including case; an empty name from a failed lookup also returns here.
  if (parentExecutableName() != "explorer.exe") return;
  err << "This is a command line tool.\n\nYou need to open cmd.exe and run it from there.\n";
  err.flush();
  // A console window opened for this program closes when it ends, so the pause leaves time to read
  // the notice.
  std::this_thread::sleep_for(std::chrono::seconds(5));
  std::exit(1);
}

}  // namespace base

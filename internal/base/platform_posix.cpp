/*
 * Implements the platform layer with POSIX calls; functions that matter only on Windows have empty
 * bodies here.
 */
#include <execinfo.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "internal/base/platform.h"

namespace base {

Environment ProcessEnvironment() {
  return [](std::string_view name) -> std::optional<std::string> {
    // getenv needs a terminating NUL, which a string_view does not promise, hence the copy.
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

std::vector<std::string> ProcessArguments(int argc, char** argv) {
  // With argc 0 there is no program name to skip, and the range stays empty.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void UseBinaryStandardStreams() {}

void FailWritesToPipesWithoutReader() { ::signal(SIGPIPE, SIG_IGN); }

void HoldClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    // open returns the lowest free number, so going upwards from 0 it normally gives `fd` itself;
    // dup2 covers the other case.
    if (::fcntl(fd, F_GETFD) != -1) continue;
    int held = ::open("/dev/null", O_RDONLY);
    if (held >= 0 && held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
}

std::optional<std::size_t> OpenDescriptorLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(limit.rlim_cur);
}

void ClearWriteFailureReason() { errno = 0; }

std::optional<std::string> WriteFailureReason() {
  // Means something only after ClearWriteFailureReason, since successful calls do not reset errno.
  if (errno == 0) return std::nullopt;
  return std::strerror(errno);
}

void WriteStandardError(std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    // Gives up on any failure, as there is nowhere left to report it.
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

void WriteStackTrace() {
  void* frames[64];
  // Keeps at most 64 frames; backtrace_symbols_fd then writes them without calling malloc.
  int count = ::backtrace(frames, 64);
  ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
}

std::tm LocalCalendarTime(std::time_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  return local;
}

void CallWhenStandardInputPipeEnds(std::function<void()>) {}

void ExitIfStartedFromExplorer(std::ostream&) {}

}  // namespace base

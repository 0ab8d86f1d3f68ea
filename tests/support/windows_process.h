// Windows only: starting a child process with chosen standard handles.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

/// A handle closed when the object goes away.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(Handle&& other) noexcept : handle_(other.release()) {}
  Handle& operator=(Handle&& other) noexcept {
    reset(other.release());
    return *this;
  }
  ~Handle() { reset(); }
  HANDLE get() const { return handle_; }
  HANDLE release() { return std::exchange(handle_, nullptr); }
  void reset(HANDLE handle = nullptr) {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_ = nullptr;
};

/// A pipe whose ends this process does not pass on, except as a child's
/// standard handle.
struct Pipe {
  Handle read, write;
};
Pipe MakePipe();

/// The NUL device, opened for reading.
Handle OpenNulDevice();

struct ChildHandles {
  HANDLE in = nullptr, out = nullptr, err = nullptr;
};

/// Starts `program` with `args`, quoted so that the child's command-line
/// parser gives them back unchanged. `env` is the child's whole environment
/// (nullopt: this process's), with the system's own SystemRoot and windir
/// added when it leaves them out, since Windows' socket and crypto DLLs need
/// them. Gives the process handle; throws std::runtime_error when it cannot start.
Handle StartProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                    const std::optional<std::map<std::string, std::string>>& env,
                    const std::filesystem::path& cwd, ChildHandles handles);

/// Waits for the process to end and gives its exit code.
int WaitForExit(HANDLE process);

}  // namespace testsupport

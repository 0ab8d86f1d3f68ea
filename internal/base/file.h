// Files, through the system's own calls. Paths are UTF-8 on every system.
//
// A failure names the operation, the path and the system's reason:
// "open /x/y: No such file or directory", "read /x: Is a directory" (on
// Windows the reason is the system's text for the error).
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/base/error.h"

namespace base {

/// Reads the whole file at `path` in one go, or its first `limit` bytes when
/// it holds more. Running out of memory is a failure like any other
/// ("read PATH: out of memory after reading N MiB").
Result<std::string> ReadWholeFile(const std::string& path,
                                  std::size_t limit = std::numeric_limits<std::size_t>::max());

/// Whether the status of `path` can be queried: true for a folder too.
bool FileStatusAvailable(const std::string& path);

/// An open file of the system (a descriptor, or a Windows HANDLE), closed
/// when its holder goes away, on every path.
class FileHandle {
 public:
  explicit FileHandle(std::intptr_t handle) : handle_(handle) {}
  FileHandle(FileHandle&& other) noexcept : handle_(std::exchange(other.handle_, kClosed)) {}
  FileHandle& operator=(FileHandle&&) = delete;
  ~FileHandle();

  std::intptr_t get() const { return handle_; }
  /// Closes now. False when that fails, with the reason in errno (on
  /// Windows in GetLastError()).
  bool Close();

 private:
  static constexpr std::intptr_t kClosed = -1;
  std::intptr_t handle_;
};

/// A file open for writing, closed when the object goes away.
class OutputFile {
 public:
  /// Creates a new file with the permission bits `mode` (reduced by the
  /// umask; on Windows only the owner's write bit takes effect). Anything
  /// already at the path, a symbolic link included, makes it fail untouched.
  static Result<OutputFile> CreateNew(const std::string& path, int mode);
  /// Opens `path` for appending, creating it with `mode` when it is missing.
  static Result<OutputFile> OpenForAppend(const std::string& path, int mode);

  OutputFile(OutputFile&&) noexcept = default;
  OutputFile& operator=(OutputFile&&) = delete;

  Result<void> Write(std::string_view data);
  /// Makes the written bytes durable ("sync PATH: reason").
  Result<void> Sync();
  /// Closes now: a delayed write error can show here ("close PATH: reason").
  Result<void> Close();

 private:
  OutputFile(std::string path, FileHandle file) : path_(std::move(path)), file_(std::move(file)) {}
  static Result<OutputFile> open(const std::string& path, bool exclusive, int mode);

  std::string path_;
  FileHandle file_;
};

/// Moves `from` to `to`, replacing a file at `to` ("rename TO: reason").
Result<void> RenameFile(const std::string& from, const std::string& to);

/// Removes the file at `path`; a missing file is no failure ("remove PATH: reason").
Result<void> RemoveFile(const std::string& path);

/// The names in the folder at `path`, "." and ".." left out, in no set order
/// ("list PATH: reason").
Result<std::vector<std::string>> FolderEntries(const std::string& path);

enum class FolderState { Created, Private, NotAFolder, OpenToOthers, OwnedByOther };

/// Makes a folder at `path` that only its owner may use, or tells what stands
/// there already: a folder of the caller's alone, something that is no folder,
/// a folder open to other users or one that another user owns (POSIX owner
/// and mode bits; on Windows, which has no such bits, an existing folder
/// counts as private).
Result<FolderState> PreparePrivateFolder(const std::string& path);

}  // namespace base

/*
 * Reads, writes, renames, removes and lists files through POSIX calls, and hands failures back as
 * an Error that reads "operation path: reason". Paths with a NUL are refused before a system call
 * sees them. OutputFile::open puts the new descriptor in a FileHandle inside the OutputFile; Write
 * and Sync use that descriptor, so they must come before Close. The reason travels in errno from
 * the failed call to systemError, so nothing that can change errno may run between the two.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "internal/base/file.h"

namespace base {
namespace {

Error systemError(const char* operation, const std::string& path, int error) {
  return Error(std::string(operation) + " " + path + ": " + std::strerror(error));
}

// Shifting by 20 bits divides by 1048576 and rounds down: 3500000 bytes are reported as 3 MiB.
Error outOfMemory(const std::string& path, std::size_t bytesRead) {
  return Error("read " + path + ": out of memory after reading " + std::to_string(bytesRead >> 20) +
               " MiB");
}

int descriptor(const FileHandle& file) { return static_cast<int>(file.get()); }

// The system reads a path up to its first NUL, so a path that holds one would
// name another file; it names none.
bool holdsNul(const std::string& path) { return path.find('\0') != std::string::npos; }

}  // namespace

Result<std::string> ReadWholeFile(const std::string& path, std::size_t limit) {
  if (holdsNul(path)) return Fail(systemError("open", path, EINVAL));
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(systemError("open", path, errno));
  FileHandle file(fd);
  std::string data;
  try {
    struct stat status {};
    // The size is only a hint that saves reallocations. A pipe or a generated file may report 0,
    // and a file may grow meanwhile, so the loop below reads until the end whatever fstat said.
    if (::fstat(fd, &status) == 0 && status.st_size > 0) {
      data.reserve(std::min(static_cast<std::size_t>(status.st_size), limit));
    }
    char buffer[65536];
    while (data.size() < limit) {
      // Never asks for more than the limit leaves: with a limit of 100001 the first full read
      // takes 65536 bytes and the next asks for 34465.
      ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - data.size()));
      if (n > 0) {
        data.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      // A signal interrupted the read before it got data; nothing is lost, so it is tried again.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Fail(systemError("read", path, errno));
      break;
    }
  } catch (const std::bad_alloc&) {
    // A failed append leaves `data` as it was, so its size is the number of bytes kept so far.
    return Fail(outOfMemory(path, data.size()));
  }
  return data;
}

bool FileStatusAvailable(const std::string& path) {
  struct stat status {};
  return !holdsNul(path) && ::stat(path.c_str(), &status) == 0;
}

Result<OutputFile> OutputFile::open(const std::string& path, bool exclusive, int mode) {
  if (holdsNul(path)) return Fail(systemError("open", path, EINVAL));
  // Exclusive opening fails if the name exists, even as a symbolic link. Otherwise O_APPEND moves
  // each write to the current end of the file.
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL | O_NOFOLLOW : O_APPEND);
  int fd = ::open(path.c_str(), flags, static_cast<mode_t>(mode));
  if (fd < 0) return Fail(systemError("open", path, errno));
  return OutputFile(path, FileHandle(fd));
}

bool FileHandle::Close() {
  int rc = ::close(static_cast<int>(handle_));
  // Forgets the number even when close fails, since the system may already have given it to
  // another file. The assignment leaves errno alone, which OutputFile::Close reads afterwards.
  handle_ = kClosed;
  return rc == 0;
}

Result<void> OutputFile::Write(std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(descriptor(file_), data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(systemError("write", path_, errno));
    // A write may take only part of the data; the rest goes out in the next round.
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

Result<void> OutputFile::Sync() {
  if (::fsync(descriptor(file_)) != 0) return Fail(systemError("sync", path_, errno));
  return {};
}

Result<void> OutputFile::Close() {
  if (!file_.Close()) return Fail(systemError("close", path_, errno));
  return {};
}

Result<void> RenameFile(const std::string& from, const std::string& to) {
  if (holdsNul(from) || holdsNul(to)) return Fail(systemError("rename", to, EINVAL));
  if (::rename(from.c_str(), to.c_str()) != 0) return Fail(systemError("rename", to, errno));
  return {};
}

Result<void> RemoveFile(const std::string& path) {
  if (holdsNul(path)) return Fail(systemError("remove", path, EINVAL));
  // A file that is already gone counts as removed, so a repeated call succeeds.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    return Fail(systemError("remove", path, errno));
  }
  return {};
}

Result<std::vector<std::string>> FolderEntries(const std::string& path) {
  if (holdsNul(path)) return Fail(systemError("list", path, EINVAL));
  DIR* folder = ::opendir(path.c_str());
  if (folder == nullptr) return Fail(systemError("list", path, errno));
  std::vector<std::string> names;
  // readdir returns null both at the end and on failure; only errno tells them apart, so it has to
  // start at 0.
  errno = 0;
  while (const dirent* entry = ::readdir(folder)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  // Saved here because closedir may overwrite errno.
  int error = errno;
  ::closedir(folder);
  if (error != 0) return Fail(systemError("list", path, error));
  return names;
}

Result<FolderState> PreparePrivateFolder(const std::string& path) {
  if (holdsNul(path)) return Fail(systemError("mkdir", path, EINVAL));
  if (::mkdir(path.c_str(), 0700) == 0) {
    // mkdir applies the umask; make sure the mode is exactly 0700.
    if (::chmod(path.c_str(), 0700) != 0) return Fail(systemError("chmod", path, errno));
    return FolderState::Created;
  }
  // EEXIST says only that the name is taken, perhaps by a plain file, so the checks below find out
  // by what.
  if (errno != EEXIST) return Fail(systemError("mkdir", path, errno));
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return Fail(systemError("stat", path, errno));
  if (!S_ISDIR(status.st_mode)) return FolderState::NotAFolder;
  if (status.st_uid != ::geteuid()) return FolderState::OwnedByOther;
  // The mask 077 picks the group and other bits: 0750 leaves 050 and gives OpenToOthers, 0700
  // leaves 0 and gives Private.
  return (status.st_mode & 077) != 0 ? FolderState::OpenToOthers : FolderState::Private;
}

}  // namespace base

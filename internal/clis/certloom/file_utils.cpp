#include "internal/clis/certloom/file_utils.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace certloom {
namespace {

base::Error systemError(const char* operation, const std::string& path, int error) {
  return base::Error(std::string(operation) + " " + path + ": " + std::strerror(error));
}

// 0 on success, else the errno of the failed write.
int writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace

base::Result<void> createFileWith(const std::string& path, std::string_view data, mode_t mode) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return base::Fail(systemError("open", path, errno));
  int writeError = writeAll(fd, data);
  // The close can be where a delayed write error shows, so it counts as part of the write.
  int closeError = ::close(fd) == 0 ? 0 : errno;
  if (writeError != 0) return base::Fail(systemError("write", path, writeError));
  if (closeError != 0) return base::Fail(systemError("close", path, closeError));
  return {};
}

}  // namespace certloom

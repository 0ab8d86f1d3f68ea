#include "internal/base/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace base {
namespace {

Error systemError(const char* operation, const std::string& path, int error) {
  return Error(std::string(operation) + " " + path + ": " + std::strerror(error));
}

}  // namespace

Result<std::string> ReadWholeFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(systemError("open", path, errno));
  std::string data;
  struct stat status {};
  if (::fstat(fd, &status) == 0 && status.st_size > 0) {
    data.reserve(static_cast<std::size_t>(status.st_size) + 1);
  }
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      data.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error = errno;
      ::close(fd);
      return Fail(systemError("read", path, error));
    }
    break;
  }
  ::close(fd);
  return data;
}

}  // namespace base

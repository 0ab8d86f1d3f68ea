#include "tools/devserver/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/devserver/key_name.h"

namespace devserver {
namespace {

base::Error systemError(const std::string& operation, const std::string& path, int error) {
  return base::Error(operation + " " + path + ": " + std::strerror(error));
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  /// Closes now, so that a failure of close (a full disk on some file systems) is seen.
  int close() {
    int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

base::Result<> writeAll(int fd, const std::string& data, const std::string& path) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return base::Fail(systemError("write", path, errno));
    done += static_cast<std::size_t>(n);
  }
  return {};
}

base::Result<std::string> readAll(int fd, const std::string& path) {
  std::string data;
  struct stat status {};
  if (::fstat(fd, &status) == 0 && status.st_size > 0) {
    data.reserve(static_cast<std::size_t>(status.st_size));
  }
  char buffer[65536];
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return base::Fail(systemError("read", path, errno));
    if (n == 0) return data;
    data.append(buffer, static_cast<std::size_t>(n));
  }
}

class FolderStore : public SecretStore {
 public:
  explicit FolderStore(std::string folder) : folder_(std::move(folder)) {}

  base::Result<Value> Get(const std::string& key) override {
    std::string path = pathOf(key);
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (file.get() < 0) {
      if (errno == ENOENT) return Value();
      return base::Fail(systemError("open", path, errno));
    }
    auto data = readAll(file.get(), path);
    if (!data) return base::Fail(data.error());
    return std::make_shared<const std::string>(std::move(*data));
  }

  // The value goes into a fresh temporary file that is renamed over the old
  // one only when complete, so a reader never sees a partial secret.
  base::Result<> Put(const std::string& key, std::string value) override {
    std::string temporary = folder_ + "/.tmp-XXXXXX";
    FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.get() < 0) return base::Fail(systemError("create", temporary, errno));
    auto written = writeFile(file, temporary, value);
    if (written) written = renameInto(temporary, pathOf(key));
    if (!written) ::unlink(temporary.c_str());
    return written;
  }

  base::Result<> Delete(const std::string& key) override {
    std::string path = pathOf(key);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
      return base::Fail(systemError("remove", path, errno));
    }
    return {};
  }

 private:
  std::string pathOf(const std::string& key) const { return folder_ + "/" + FileNameForKey(key); }

  static base::Result<> writeFile(FileDescriptor& file, const std::string& path,
                                  const std::string& value) {
    if (::fchmod(file.get(), 0600) != 0) return base::Fail(systemError("chmod", path, errno));
    if (auto written = writeAll(file.get(), value, path); !written) return written;
    if (::fsync(file.get()) != 0) return base::Fail(systemError("sync", path, errno));
    if (file.close() != 0) return base::Fail(systemError("close", path, errno));
    return {};
  }

  static base::Result<> renameInto(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return base::Fail(systemError("rename", to, errno));
    return {};
  }

  std::string folder_;
};

base::Result<> prepareFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) == 0) {
    // mkdir applies the umask; make sure the mode is exactly 0700.
    if (::chmod(path.c_str(), 0700) != 0) return base::Fail(systemError("chmod", path, errno));
    return {};
  }
  if (errno != EEXIST) return base::Fail(systemError("mkdir", path, errno));
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return base::Fail(systemError("stat", path, errno));
  if (!S_ISDIR(status.st_mode)) return base::Fail("data dir " + path + " is not a folder");
  if ((status.st_mode & 077) != 0) {
    return base::Fail("data dir " + path +
                      " is open to other users; give a folder with mode 0700 or a new path");
  }
  return {};
}

}  // namespace

base::Result<Value> MemoryStore::Get(const std::string& key) {
  auto found = values_.find(key);
  return found == values_.end() ? Value() : found->second;
}

base::Result<> MemoryStore::Put(const std::string& key, std::string value) {
  values_[key] = std::make_shared<const std::string>(std::move(value));
  return {};
}

base::Result<> MemoryStore::Delete(const std::string& key) {
  values_.erase(key);
  return {};
}

base::Result<std::unique_ptr<SecretStore>> OpenFolderStore(const std::string& path) {
  if (path.empty()) return base::Fail("data dir must not be empty");
  if (auto prepared = prepareFolder(path); !prepared) return base::Fail(prepared.error());
  return std::make_unique<FolderStore>(path);
}

}  // namespace devserver

/*
 * Does the file work through the wide-character Windows API: UTF-8 paths pass through Widen on the
 * way in, and found names through Narrow on the way out. Failures become an Error that reads
 * "operation path: reason", with the reason taken from GetLastError, which must be read before
 * another API call replaces it. OutputFile::open stores the handle as an integer in a FileHandle;
 * Write and Sync turn it back into a HANDLE, and Close ends its use.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>

#include "internal/base/file.h"
#include "internal/base/windows_text.h"

namespace base {
namespace {

Error systemError(const char* operation, const std::string& path, DWORD error) {
  return Error(std::string(operation) + " " + path + ": " + SystemMessage(error));
}

Error outOfMemory(const std::string& path, std::size_t bytesRead) {
  return Error("read " + path + ": out of memory after reading " + std::to_string(bytesRead >> 20) +
               " MiB");
}

HANDLE handleOf(const FileHandle& file) { return reinterpret_cast<HANDLE>(file.get()); }

// The system reads a path up to its first NUL, so a path that holds one would
// name another file; it names none.
bool holdsNul(const std::string& path) { return path.find('\0') != std::string::npos; }

// Windows tells a missing file from a missing folder on the way to it; RemoveFile treats both as
// nothing left to remove.
bool isMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

Result<std::string> ReadWholeFile(const std::string& path, std::size_t limit) {
  if (holdsNul(path)) return Fail(systemError("open", path, ERROR_INVALID_NAME));
  // The three share flags let other processes read, write, rename or delete the file while it is
  // being read here.
  HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // CreateFileW reports failure with INVALID_HANDLE_VALUE, not with null, so a null check would
  // miss it.
  if (file == INVALID_HANDLE_VALUE) return Fail(systemError("open", path, GetLastError()));
  FileHandle holder(reinterpret_cast<std::intptr_t>(file));
  std::string data;
  try {
    LARGE_INTEGER size{};
    // The size only reserves memory up front; if it is unknown or 0, the loop still reads until
    // the end or the limit.
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0) {
      data.reserve(std::min(static_cast<std::size_t>(size.QuadPart), limit));
    }
    char buffer[65536];
    while (data.size() < limit) {
      DWORD n = 0;
      // The value is at most 65536, so the cast to the 32-bit DWORD loses nothing.
      auto want = static_cast<DWORD>(std::min(sizeof buffer, limit - data.size()));
      if (!ReadFile(file, buffer, want, &n, nullptr)) {
        return Fail(systemError("read", path, GetLastError()));
      }
      // A read that succeeds with zero bytes marks the end of the file.
      if (n == 0) break;
      data.append(buffer, n);
    }
  } catch (const std::bad_alloc&) {
    // `data` still holds what was read before the failed allocation, so its size gives the
    // progress to report.
    return Fail(outOfMemory(path, data.size()));
  }
  return data;
}

bool FileStatusAvailable(const std::string& path) {
  return !holdsNul(path) && GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

Result<OutputFile> OutputFile::open(const std::string& path, bool exclusive, int mode) {
  if (holdsNul(path)) return Fail(systemError("open", path, ERROR_INVALID_NAME));
  // Windows keeps one permission bit of its own: a file without the owner's
  // write bit is made read-only.
  DWORD attributes = (mode & 0200) != 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
  // CREATE_NEW fails if the name exists; OPEN_ALWAYS opens or creates. FILE_APPEND_DATA without
  // the general write right sends each write to the end of the file. The attributes count only
  // when the file is created, and FILE_SHARE_READ keeps others from opening it for writing
  // meanwhile.
  HANDLE file = CreateFileW(Widen(path).c_str(), exclusive ? GENERIC_WRITE : FILE_APPEND_DATA,
                            FILE_SHARE_READ, nullptr, exclusive ? CREATE_NEW : OPEN_ALWAYS,
                            attributes, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Fail(systemError("open", path, GetLastError()));
  return OutputFile(path, FileHandle(reinterpret_cast<std::intptr_t>(file)));
}

bool FileHandle::Close() {
  BOOL closed = CloseHandle(reinterpret_cast<HANDLE>(handle_));
  // The handle is forgotten whether or not closing worked, so it is not used again. The assignment
  // leaves the last error in place for OutputFile::Close.
  handle_ = kClosed;
  return closed != 0;
}

Result<void> OutputFile::Write(std::string_view data) {
  while (!data.empty()) {
    // WriteFile takes a 32-bit length, to which a size of exactly 4 GiB would be cut to 0. Pieces
    // of at most 1 GiB avoid that: 2.5 GiB go out as 1, 1 and 0.5 GiB.
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
    DWORD n = 0;
    if (!WriteFile(handleOf(file_), data.data(), chunk, &n, nullptr)) {
      return Fail(systemError("write", path_, GetLastError()));
    }
    data.remove_prefix(n);
  }
  return {};
}

Result<void> OutputFile::Sync() {
  if (!FlushFileBuffers(handleOf(file_))) return Fail(systemError("sync", path_, GetLastError()));
  return {};
}

Result<void> OutputFile::Close() {
  if (!file_.Close()) return Fail(systemError("close", path_, GetLastError()));
  return {};
}

Result<void> RenameFile(const std::string& from, const std::string& to) {
  if (holdsNul(from) || holdsNul(to)) return Fail(systemError("rename", to, ERROR_INVALID_NAME));
  // Without MOVEFILE_REPLACE_EXISTING an existing target would make the call fail, unlike rename
  // on POSIX systems. MOVEFILE_WRITE_THROUGH holds the return back until the move has reached the
  // disk.
  if (!MoveFileExW(Widen(from).c_str(), Widen(to).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return Fail(systemError("rename", to, GetLastError()));
  }
  return {};
}

Result<void> RemoveFile(const std::string& path) {
  if (holdsNul(path)) return Fail(systemError("remove", path, ERROR_INVALID_NAME));
  if (!DeleteFileW(Widen(path).c_str()) && !isMissing(GetLastError())) {
    return Fail(systemError("remove", path, GetLastError()));
  }
  return {};
}

Result<std::vector<std::string>> FolderEntries(const std::string& path) {
  if (holdsNul(path)) return Fail(systemError("list", path, ERROR_INVALID_NAME));
  WIN32_FIND_DATAW found;
  // The search takes a pattern, not a folder: "C:\\keys" becomes "C:\\keys\\*", which matches
  // every entry.
  HANDLE search = FindFirstFileW(Widen(path + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return Fail(systemError("list", path, GetLastError()));
  std::vector<std::string> names;
  // FindFirstFileW has already filled in the first entry, so the body runs once before the next
  // one is fetched.
  do {
    std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(Narrow(name));
  } while (FindNextFileW(search, &found));
  // Read before FindClose can replace it. FindNextFileW also returns false at the normal end, and
  // only ERROR_NO_MORE_FILES tells that from a failure.
  DWORD error = GetLastError();
  FindClose(search);
  if (error != ERROR_NO_MORE_FILES) return Fail(systemError("list", path, error));
  return names;
}

Result<FolderState> PreparePrivateFolder(const std::string& path) {
  if (holdsNul(path)) return Fail(systemError("mkdir", path, ERROR_INVALID_NAME));
  std::wstring wide = Widen(path);
  // A new folder takes the access rules of its parent, which under the
  // user's profile admit the user alone.
  if (CreateDirectoryW(wide.c_str(), nullptr)) return FolderState::Created;
  DWORD error = GetLastError();
  // The name may be taken by a plain file as well as by a folder, so the attributes decide below.
  if (error != ERROR_ALREADY_EXISTS) return Fail(systemError("mkdir", path, error));
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Fail(systemError("stat", path, GetLastError()));
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FolderState::Private
                                                      : FolderState::NotAFolder;
}

}  // namespace base

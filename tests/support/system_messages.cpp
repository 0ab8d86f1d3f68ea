/*
 * Gives the error texts that tests expect at the end of file messages. On Windows they come from
 * the system by error code, so they follow its wording; elsewhere they are the fixed English
 * strings for the same errors.
 */
#include "tests/support/system_messages.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "internal/base/windows_text.h"
#endif

namespace testsupport {

#ifdef _WIN32
std::string NoSuchFileReason() { return base::SystemMessage(ERROR_FILE_NOT_FOUND); }
std::string NoSuchFolderReason() { return base::SystemMessage(ERROR_PATH_NOT_FOUND); }
std::string FileExistsReason() { return base::SystemMessage(ERROR_FILE_EXISTS); }
std::string DiskFullReason() { return base::SystemMessage(ERROR_DISK_FULL); }
std::string FolderAsFileMessage(const std::string& path) {
  return "open " + path + ": " + base::SystemMessage(ERROR_ACCESS_DENIED);
}
#else
std::string NoSuchFileReason() { return "No such file or directory"; }
// POSIX reports ENOENT for a missing file and for a missing folder on the way to it.
std::string NoSuchFolderReason() { return NoSuchFileReason(); }
std::string FileExistsReason() { return "File exists"; }
std::string DiskFullReason() { return "No space left on device"; }
std::string FolderAsFileMessage(const std::string& path) {
  return "read " + path + ": Is a directory";
}
#endif

std::string MissingFileMessage(const std::string& path) {
  // On POSIX systems the path a.txt gives "open a.txt: No such file or directory".
  return "open " + path + ": " + NoSuchFileReason();
}

}  // namespace testsupport

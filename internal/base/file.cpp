/*
 * Both ways to open a file share open(), told apart by its exclusive flag.
 */
#include "internal/base/file.h"

namespace base {

FileHandle::~FileHandle() {
  // A moved-from handle holds kClosed, so only the new holder closes.
  if (handle_ != kClosed) Close();
}

Result<OutputFile> OutputFile::CreateNew(const std::string& path, int mode) {
  return open(path, true, mode);
}

Result<OutputFile> OutputFile::OpenForAppend(const std::string& path, int mode) {
  return open(path, false, mode);
}

}  // namespace base

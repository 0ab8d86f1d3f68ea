#include "internal/clis/certloom/file_utils.h"

#include "internal/base/file.h"

namespace certloom {

base::Result<void> createFileWith(const std::string& path, std::string_view data, int mode) {
  auto file = base::OutputFile::CreateNew(path, mode);
  RETURN_IF_ERROR(file);
  auto written = file->Write(data);
  // The close can be where a delayed write error shows, so it counts as part of the write.
  auto closed = file->Close();
  if (!written) return written;
  return closed;
}

}  // namespace certloom

#include "internal/base/output.h"

#include <string>

#include "internal/base/platform.h"

namespace base {

Result<void> WriteAndFlush(std::ostream& out, std::initializer_list<std::string_view> pieces) {
  // The standard streams write through the C library, whose failing write
  // leaves the reason behind.
  ClearWriteFailureReason();
  for (std::string_view piece : pieces)
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  out.flush();
  if (out) return {};
  std::string reason = WriteFailureReason().value_or("output stream failed");
  out.clear();
  return Fail(reason);
}

}  // namespace base

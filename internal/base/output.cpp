#include "internal/base/output.h"

#include <string>

#include "internal/base/platform.h"

namespace base {

Result<void> WriteAndFlush(std::ostream& out, std::initializer_list<std::string_view> pieces) {
  return WriteAndFlush(out, [pieces](std::ostream& stream) {
    for (std::string_view piece : pieces)
      stream.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  });
}

Result<void> WriteAndFlush(std::ostream& out, const std::function<void(std::ostream&)>& produce) {
  // The standard streams write through the C library, whose failing write
  // leaves the reason behind.
  ClearWriteFailureReason();
  produce(out);
  out.flush();
  if (out) return {};
  std::string reason = WriteFailureReason().value_or("output stream failed");
  out.clear();
  return Fail(reason);
}

}  // namespace base

// gzip bodies as they arrive in pieces: the first byte picks the piece size,
// and the result must not depend on how the body was cut.
#include "pkg/secretsclient/gunzip.h"

#include <optional>
#include <string>

#include "fuzz/check.h"

namespace {

// The output, or nothing when decompressing failed.
std::optional<std::string> inflate(std::string_view body, std::size_t pieceSize) {
  secretsclient::Gunzip gunzip;
  std::string out;
  while (!body.empty()) {
    std::string_view piece = body.substr(0, pieceSize);
    if (!gunzip.Feed(piece, out)) return std::nullopt;
    body.remove_prefix(piece.size());
  }
  if (!gunzip.Finish()) return std::nullopt;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view body = fuzz::text(data + 1, size - 1);
  std::size_t pieceSize = 1 + data[0] % 64;
  FUZZ_CHECK(inflate(body, pieceSize) == inflate(body, body.size() + 1));
  return 0;
}

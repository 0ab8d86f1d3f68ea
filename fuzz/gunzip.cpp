// gzip bodies as they arrive in pieces: the first byte picks the piece size.
// The result is zlib's own: inflating the whole input at once (window bits
// 31, a gzip wrapper), member after member, gives the same text, and fails
// where it fails (a truncated member, bytes after a member that start no
// other one). No input at all is an empty body.
#include "pkg/secretsclient/gunzip.h"

#include <zlib.h>

#include <optional>
#include <string>

#include "fuzz/check.h"

namespace {

// The output, or nothing when decompressing failed.
std::optional<std::string> inflatePieces(std::string_view body, std::size_t pieceSize) {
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

// zlib with all of the input at hand: each member inflated in one call,
// with more room for the output until it fits.
std::optional<std::string> inflateAtOnce(std::string_view body) {
  if (body.empty()) return std::string();
  z_stream z{};
  if (inflateInit2(&z, 31) != Z_OK) return std::nullopt;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  z.avail_in = static_cast<uInt>(body.size());
  std::string out;
  int status = Z_OK;
  for (;;) {
    if (status == Z_STREAM_END) {
      if (z.avail_in == 0) break;
      inflateReset(&z);
    }
    std::size_t before = out.size();
    out.resize(before + 65536 + 2 * before);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + before);
    z.avail_out = static_cast<uInt>(out.size() - before);
    status = inflate(&z, Z_FINISH);
    out.resize(out.size() - z.avail_out);
    if (status == Z_STREAM_END) continue;
    // Out of room: go on; otherwise the input ended inside a member, or was no gzip.
    if ((status == Z_OK || status == Z_BUF_ERROR) && z.avail_out == 0) continue;
    break;
  }
  inflateEnd(&z);
  if (status != Z_STREAM_END) return std::nullopt;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view body = fuzz::text(data + 1, size - 1);
  std::size_t pieceSize = 1 + data[0] % 64;
  std::optional<std::string> expected = inflateAtOnce(body);
  FUZZ_CHECK(inflatePieces(body, pieceSize) == expected);
  FUZZ_CHECK(inflatePieces(body, body.size() + 1) == expected);
  return 0;
}

// The response reader. The first byte picks a read size and a framing, the
// rest is the input. Read as a whole answer, the input gives the same result
// whether its bytes arrive at once or split into reads of that size. Taken as
// a body, it reads the same framed by a length as framed in chunks of that
// size, plain or as gzip.
#include <cstdio>
#include <string>

#include "fuzz/check.h"
#include "pkg/secretsclient/http.h"

namespace {

using secretsclient::readResponseBytes;
using Outcome = base::Result<secretsclient::ReadResponse>;

std::string describe(const Outcome& outcome) {
  if (!outcome) return "error \"" + outcome.error().message() + "\"";
  return "status " + std::to_string(outcome->status) + ", " + std::to_string(outcome->body.size()) +
         " bytes of body";
}

// Whether the two outcomes agree; when not, both are printed. Of a failure
// only the fact counts: the parser may see a malformed start line at once
// in a whole buffer and only at the end of the stream in small pieces.
bool same(const Outcome& a, const Outcome& b) {
  bool agree =
      a.has_value() == b.has_value() && (!a || (a->status == b->status && a->body == b->body));
  if (!agree) std::fprintf(stderr, "%s\n%s\n", describe(a).c_str(), describe(b).c_str());
  return agree;
}

std::string chunked(std::string_view body, std::size_t chunkSize) {
  std::string out;
  while (!body.empty()) {
    std::string_view chunk = body.substr(0, chunkSize);
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
    out.append(size).append(chunk).append("\r\n");
    body.remove_prefix(chunk.size());
  }
  return out + "0\r\n\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view input = fuzz::text(data + 1, size - 1);
  std::size_t readSize = 1 + data[0] % 64;
  FUZZ_CHECK(same(readResponseBytes(input), readResponseBytes(input, readSize)));

  std::string head = "HTTP/1.1 200 OK\r\n";
  if (data[0] & 0x80) head += "Content-Encoding: gzip\r\n";
  Outcome withLength = readResponseBytes(
      head + "Content-Length: " + std::to_string(input.size()) + "\r\n\r\n" + std::string(input),
      readSize);
  Outcome inChunks = readResponseBytes(
      head + "Transfer-Encoding: chunked\r\n\r\n" + chunked(input, readSize), readSize);
  FUZZ_CHECK(same(withLength, inChunks));
  if (!(data[0] & 0x80)) FUZZ_CHECK(withLength && withLength->body == input);
  return 0;
}

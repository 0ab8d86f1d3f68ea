// The response reader on the bytes of a whole answer.
#include "fuzz/check.h"
#include "pkg/secretsclient/http.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)secretsclient::readResponseBytes(fuzz::text(data, size));
  return 0;
}

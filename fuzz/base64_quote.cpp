// Base64 and quoting: the URL-safe form has one text per byte string, and
// the quoted forms are valid UTF-8.
#include "fuzz/check.h"
#include "internal/base/base64.h"
#include "internal/base/quote.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = fuzz::text(data, size);
  FUZZ_CHECK(base::Base64UrlDecode(base::Base64UrlEncode(input)) == std::string(input));
  if (auto decoded = base::Base64UrlDecode(input)) {
    FUZZ_CHECK(base::Base64UrlEncode(*decoded) == input);
  }
  (void)base::Base64StdEncode(input);
  FUZZ_CHECK(base::ValidUtf8(base::Quote(input)));
  FUZZ_CHECK(base::ValidUtf8(base::BackQuote(input)));
  return 0;
}

// Addresses and the resolution of a Location against them; the input is the
// base address, a line feed and the Location. A resolved address's text, host
// and target agree: the text parses back to the same host and target.
#include "pkg/secretsclient/address.h"

#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = fuzz::text(data, size);
  auto newline = input.find('\n');
  std::string_view baseText = input.substr(0, newline);
  (void)secretsclient::maskPasswordLexically(baseText);
  auto base = secretsclient::parseAddress(baseText);
  if (!base || newline == std::string_view::npos) return 0;
  auto resolved = secretsclient::resolveLocation(*base, input.substr(newline + 1));
  if (!resolved) return 0;
  auto again = secretsclient::parseAddress(resolved->text);
  FUZZ_CHECK(again);
  FUZZ_CHECK(again->host == resolved->host);
  FUZZ_CHECK(again->target == resolved->target);
  return 0;
}

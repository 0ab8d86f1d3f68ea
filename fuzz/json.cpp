// The JSON array and map readers, and the round trip encode -> decode of
// what they read when its texts are valid UTF-8 (the encoder replaces bytes
// that are not).
#include "fuzz/check.h"
#include "internal/base/quote.h"
#include "pkg/secretsclient/json.h"

namespace {

bool validUtf8(std::string_view text) {
  while (!text.empty()) {
    auto rune = base::DecodeRune(text);
    if (rune.codePoint < 0) return false;
    text.remove_prefix(rune.length);
  }
  return true;
}

template <class T>
bool sameAs(const base::Result<T>& decoded, const T& value) {
  return decoded && *decoded == value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = fuzz::text(data, size);
  if (auto array = secretsclient::DecodeStringArray(input)) {
    bool valid = true;
    for (const auto& value : array->value_or(std::vector<std::string>{})) valid = valid && validUtf8(value);
    if (valid) {
      FUZZ_CHECK(sameAs(secretsclient::DecodeStringArray(secretsclient::EncodeStringArray(*array)), *array));
      FUZZ_CHECK(sameAs(secretsclient::DecodeStringArray(secretsclient::IndentStringArray(*array)), *array));
    }
  }
  if (auto map = secretsclient::DecodeStringMap(input)) {
    bool valid = true;
    for (const auto& [key, value] : map->value_or(std::map<std::string, std::string>{})) valid = valid && validUtf8(key) && validUtf8(value);
    if (valid) {
      FUZZ_CHECK(sameAs(secretsclient::DecodeStringMap(secretsclient::EncodeStringMap(*map)), *map));
      FUZZ_CHECK(sameAs(secretsclient::DecodeStringMap(secretsclient::IndentStringMap(*map)), *map));
    }
  }
  return 0;
}

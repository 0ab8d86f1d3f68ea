// The JSON array and map readers, and the round trip encode -> decode of
// what they read when its texts are valid UTF-8 (the encoder replaces bytes
// that are not); get-map's in-place reading against the map reader.
#include "pkg/secretsclient/json.h"

#include "fuzz/check.h"
#include "internal/base/quote.h"

namespace {

template <class T>
bool sameAs(const base::Result<T>& decoded, const T& value) {
  return decoded && *decoded == value;
}

bool allValid(const secretsclient::StringList& list) {
  for (const auto& value : list.value_or(std::vector<std::string>{})) {
    if (!base::ValidUtf8(value)) return false;
  }
  return true;
}

bool allValid(const secretsclient::StringMap& map) {
  for (const auto& [key, value] : map.value_or(std::map<std::string, std::string>{})) {
    if (!base::ValidUtf8(key) || !base::ValidUtf8(value)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace secretsclient;
  std::string_view input = fuzz::text(data, size);
  if (auto array = DecodeStringArray(input); array && allValid(*array)) {
    FUZZ_CHECK(sameAs(DecodeStringArray(EncodeStringArray(*array)), *array));
    FUZZ_CHECK(sameAs(DecodeStringArray(IndentStringArray(*array)), *array));
  }
  auto map = DecodeStringMap(input);
  if (map && allValid(*map)) {
    FUZZ_CHECK(sameAs(DecodeStringMap(EncodeStringMap(*map)), *map));
    FUZZ_CHECK(sameAs(DecodeStringMap(IndentStringMap(*map)), *map));
  }
  // get-map's reading in place agrees with the map reader, messages included.
  auto inPlace = ReadStringMapInPlace(input);
  FUZZ_CHECK(inPlace.has_value() == map.has_value());
  if (!map) {
    FUZZ_CHECK(inPlace.error().message() == map.error().message());
  } else {
    std::string printed;
    WriteIndentedStringMap(*inPlace, [&](std::string_view piece) { printed += piece; });
    FUZZ_CHECK(printed == IndentStringMap(*map));
  }
  return 0;
}

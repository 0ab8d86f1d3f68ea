// The JSON array and map readers against a strict parser (Boost's, with its
// nesting bound lifted): a document that parser refuses, the readers refuse
// for its syntax; one it takes, they take with the same values, or refuse as
// a value of the wrong kind exactly when it is one. Deliberate differences,
// not compared: the readers take invalid UTF-8 and lone surrogate escapes in
// strings (as U+FFFD), which that parser refuses; they take a number of any
// exponent where they skip it, which that parser may refuse as too large;
// and they refuse nesting deeper than 10000 levels. What they read with
// valid UTF-8 is also encoded and read back the same.
#include "pkg/secretsclient/json.h"

#include <boost/json/src.hpp>
#include <optional>

#include "fuzz/check.h"
#include "internal/base/quote.h"

namespace {

namespace json = boost::json;
using namespace secretsclient;

template <class T>
bool sameAs(const base::Result<T>& decoded, const T& value) {
  return decoded && *decoded == value;
}

bool allValid(const StringList& list) {
  for (const auto& value : list.value_or(std::vector<std::string>{})) {
    if (!base::ValidUtf8(value)) return false;
  }
  return true;
}

bool allValid(const StringMap& map) {
  for (const auto& [key, value] : map.value_or(std::map<std::string, std::string>{})) {
    if (!base::ValidUtf8(key) || !base::ValidUtf8(value)) return false;
  }
  return true;
}

// A text where the readers want one: a string, or null as the empty text.
std::optional<std::string> textOf(const json::value& value) {
  if (value.is_null()) return std::string();
  if (!value.is_string()) return std::nullopt;
  return std::string(value.get_string());
}

// The document as an array of texts, or nullopt when it is of another kind.
std::optional<StringList> asArray(const json::value& document) {
  if (document.is_null()) return StringList();
  if (!document.is_array()) return std::nullopt;
  std::vector<std::string> items;
  for (const auto& element : document.get_array()) {
    auto text = textOf(element);
    if (!text) return std::nullopt;
    items.push_back(std::move(*text));
  }
  return StringList(std::move(items));
}

// The same for a map (of two members with one name, the parser keeps the later).
std::optional<StringMap> asMap(const json::value& document) {
  if (document.is_null()) return StringMap();
  if (!document.is_object()) return std::nullopt;
  std::map<std::string, std::string> members;
  for (const auto& [key, value] : document.get_object()) {
    auto text = textOf(value);
    if (!text) return std::nullopt;
    members[std::string(key)] = std::move(*text);
  }
  return StringMap(std::move(members));
}

bool isTypeError(const base::Error& error) {
  return error.message().starts_with("json: cannot decode");
}

bool hasSurrogateEscape(std::string_view input) {
  for (std::size_t at = input.find("\\u"); at != std::string_view::npos;
       at = input.find("\\u", at + 1)) {
    std::string_view unit = input.substr(at + 2, 2);
    if (unit.size() == 2 && (unit[0] == 'd' || unit[0] == 'D') &&
        std::string_view("89abcdefABCDEF").find(unit[1]) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

template <class Value, class Expected>
void compare(const base::Result<Value>& ours, const std::optional<json::value>& strict,
             Expected expected) {
  if (!ours && ours.error().message() == "json: nesting too deep") return;
  if (!strict) {
    FUZZ_CHECK(!ours && !isTypeError(ours.error()));
    return;
  }
  auto value = expected(*strict);
  if (!value) {
    FUZZ_CHECK(!ours && isTypeError(ours.error()));
    return;
  }
  FUZZ_CHECK(ours && *ours == *value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = fuzz::text(data, size);
  auto array = DecodeStringArray(input);
  auto map = DecodeStringMap(input);
  if (array && allValid(*array)) {
    FUZZ_CHECK(sameAs(DecodeStringArray(EncodeStringArray(*array)), *array));
    FUZZ_CHECK(sameAs(DecodeStringArray(IndentStringArray(*array)), *array));
  }
  if (map && allValid(*map)) {
    FUZZ_CHECK(sameAs(DecodeStringMap(EncodeStringMap(*map)), *map));
    FUZZ_CHECK(sameAs(DecodeStringMap(IndentStringMap(*map)), *map));
  }

  json::error_code failure;
  json::parse_options options;
  options.max_depth = std::size_t{1} << 20;
  json::value document = json::parse(input, failure, {}, options);
  std::optional<json::value> strict;
  if (!failure) {
    strict = std::move(document);
  } else if (failure == json::error::exponent_overflow || !base::ValidUtf8(input) ||
             hasSurrogateEscape(input)) {
    return 0;
  }
  compare(array, strict, asArray);
  compare(map, strict, asMap);
  return 0;
}

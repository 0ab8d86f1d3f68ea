// The JSON array and map readers against a strict parser (Boost's, with its
// nesting bound raised to just above theirs): a document that parser refuses,
// the readers refuse for its syntax; one it takes, they take with the same
// values, or refuse as a value of the wrong kind exactly when it is one (a
// member that a later one of the same name replaces included). Deliberate
// differences, not compared: the readers take invalid UTF-8 and lone
// surrogate escapes in strings (as U+FFFD), which that parser refuses; they
// take a number of any exponent where they skip it, which that parser may
// refuse as too large; and they refuse nesting deeper than 10000 levels. What
// they read with valid UTF-8 is also encoded and read back the same, and
// get-map's in-place reading agrees with the map reader, messages included.
#include "pkg/secretsclient/json.h"

#include <boost/json/src.hpp>
#include <optional>
#include <utility>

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

// What the strict parser sees of a document's top level: its kind, and the
// items of a top-level array or object (names, for an object), each a text
// (null as the empty text) or nothing for a value of another kind. Unlike
// the parser's own objects, this keeps both members of a repeated name: a
// member of the wrong kind is an error even when a later one replaces it.
struct TopLevel {
  enum class Kind { null, array, object, other } kind = Kind::other;
  std::vector<std::pair<std::string, std::optional<std::string>>> items;
};

class TopLevelHandler {
 public:
  static constexpr std::size_t max_array_size = -1;
  static constexpr std::size_t max_object_size = -1;
  static constexpr std::size_t max_string_size = -1;
  static constexpr std::size_t max_key_size = -1;

  TopLevel top;

  bool on_document_begin(json::error_code&) { return true; }
  bool on_document_end(json::error_code&) { return true; }
  bool on_array_begin(json::error_code&) { return open(TopLevel::Kind::array); }
  bool on_array_end(std::size_t, json::error_code&) { return close(); }
  bool on_object_begin(json::error_code&) { return open(TopLevel::Kind::object); }
  bool on_object_end(std::size_t, json::error_code&) { return close(); }
  bool on_string_part(json::string_view s, std::size_t, json::error_code&) {
    text_.append(s);
    return true;
  }
  bool on_string(json::string_view s, std::size_t, json::error_code&) {
    text_.append(s);
    item(std::exchange(text_, {}));
    return true;
  }
  bool on_key_part(json::string_view s, std::size_t, json::error_code&) {
    key_.append(s);
    return true;
  }
  bool on_key(json::string_view s, std::size_t, json::error_code&) {
    key_.append(s);
    if (depth_ == 1) name_ = key_;
    key_.clear();
    return true;
  }
  bool on_number_part(json::string_view, json::error_code&) { return true; }
  bool on_int64(std::int64_t, json::string_view, json::error_code&) { return item(std::nullopt); }
  bool on_uint64(std::uint64_t, json::string_view, json::error_code&) { return item(std::nullopt); }
  bool on_double(double, json::string_view, json::error_code&) { return item(std::nullopt); }
  bool on_bool(bool, json::error_code&) { return item(std::nullopt); }
  bool on_null(json::error_code&) {
    if (depth_ == 0) top.kind = TopLevel::Kind::null;
    return item(std::string());
  }
  bool on_comment_part(json::string_view, json::error_code&) { return true; }
  bool on_comment(json::string_view, json::error_code&) { return true; }

 private:
  bool open(TopLevel::Kind kind) {
    if (depth_ == 0) top.kind = kind;
    item(std::nullopt);
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }
  // A value inside a container counts only as an item of the top level.
  bool item(std::optional<std::string> text) {
    if (depth_ == 1) top.items.emplace_back(std::exchange(name_, {}), std::move(text));
    return true;
  }

  std::size_t depth_ = 0;
  std::string text_, key_, name_;
};

// The top level of the input, or the parser's error.
json::error_code parseStrictly(std::string_view input, TopLevel& top) {
  json::parse_options options;
  // The parser recurses for each level: above the readers' own bound it
  // refuses, instead of running out of stack.
  options.max_depth = 10010;
  json::basic_parser<TopLevelHandler> parser(options);
  json::error_code failure;
  std::size_t used = parser.write_some(false, input.data(), input.size(), failure);
  if (!failure && used != input.size()) failure = json::error::extra_data;
  top = std::move(parser.handler().top);
  return failure;
}

// The document as an array of texts, or nullopt when it is of another kind.
std::optional<StringList> asArray(const TopLevel& top) {
  if (top.kind == TopLevel::Kind::null) return StringList();
  if (top.kind != TopLevel::Kind::array) return std::nullopt;
  std::vector<std::string> items;
  for (const auto& [name, text] : top.items) {
    if (!text) return std::nullopt;
    items.push_back(*text);
  }
  return StringList(std::move(items));
}

// The same for a map: of two members with one name, the later counts.
std::optional<StringMap> asMap(const TopLevel& top) {
  if (top.kind == TopLevel::Kind::null) return StringMap();
  if (top.kind != TopLevel::Kind::object) return std::nullopt;
  std::map<std::string, std::string> members;
  for (const auto& [name, text] : top.items) {
    if (!text) return std::nullopt;
    members[name] = *text;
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
void compare(const base::Result<Value>& ours, const std::optional<TopLevel>& strict,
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

  TopLevel top;
  json::error_code failure = parseStrictly(input, top);
  std::optional<TopLevel> strict;
  if (!failure) {
    strict = std::move(top);
  } else if (failure == json::error::exponent_overflow || !base::ValidUtf8(input) ||
             hasSurrogateEscape(input)) {
    return 0;
  }
  compare(array, strict, asArray);
  compare(map, strict, asMap);
  return 0;
}

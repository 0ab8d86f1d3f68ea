// The JSON codec for arrays and maps of texts, with the service's settings:
// the escape set <, >, &, U+2028, U+2029; invalid UTF-8 and lone surrogates
// become U+FFFD; strict reading.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"
#include "pkg/secretsclient/values.h"

namespace secretsclient {

/// Compact JSON: no white space, absent as "null".
std::string EncodeStringArray(const StringList& value);
std::string EncodeStringMap(const StringMap& value);  // members in ascending byte order

/// Two-space indented JSON for printing (no final line end); empty as [] or {}.
std::string IndentStringArray(const StringList& value);
std::string IndentStringMap(const StringMap& value);

/// The client's reads: start from absent; a null element or member value
/// gives the empty text.
base::Result<StringList> DecodeStringArray(std::string_view json);
base::Result<StringMap> DecodeStringMap(std::string_view json);

/// Value files: decode into a variable that already holds a value. An array
/// replaces it, a null element keeping the element at that position (or the
/// empty text); an object merges into the map; a null document makes it absent.
base::Result<void> DecodeStringArrayInto(std::string_view json, StringList& target);
base::Result<void> DecodeStringMapInto(std::string_view json, StringMap& target);

/// A JSON string where it stands in the text that it was read from.
struct JsonText {
  std::string_view quoted;  // with its quotes; empty for null, which reads as the empty text
  bool verbatim = true;     // no escape, valid UTF-8: the bytes between the quotes are the text
};

/// The text of `text`: a view of it where it stands when it is verbatim, else
/// decoded into `scratch`.
std::string_view DecodedText(const JsonText& text, std::string& scratch);

/// A map value read in place, its members as views into the JSON text.
struct MapMemberText {
  JsonText name;
  JsonText value;
};
using MapText = std::optional<std::vector<MapMemberText>>;

/// Reads a map as DecodeStringMap does, with its rules and messages, but
/// leaves the names and values in `json`, which must outlive the result: a
/// big map is then held once. The members come in ascending byte order of
/// their names; of a repeated name the later member is kept.
base::Result<MapText> ReadStringMapInPlace(std::string_view json);

/// The text of IndentStringMap for such a map, handed to `write` in pieces as
/// it is made.
void WriteIndentedStringMap(const MapText& value,
                            const std::function<void(std::string_view)>& write);

}  // namespace secretsclient

// The JSON codec for arrays and maps of texts, with the service's settings:
// the escape set <, >, &, U+2028, U+2029; invalid UTF-8 and lone surrogates
// become U+FFFD; strict reading.
#pragma once

#include <string>
#include <string_view>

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

}  // namespace secretsclient

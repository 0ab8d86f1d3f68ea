// Quoting of texts in messages.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace base {

/// A text in double quotes with backslash escapes (%q): printable characters
/// as they are, \a \b \f \n \r \t \v \\ \" as short escapes, other control
/// and non-printing characters as \xNN, \uNNNN or \UNNNNNNNN, and each byte
/// of invalid UTF-8 as \xNN.
std::string Quote(std::string_view text);

/// A single character in single quotes (%q of a character).
std::string QuoteChar(char c);

/// A text in back-quotes when it is valid UTF-8 and holds no back-quote and
/// no control character (C0 but tab, DEL, C1), otherwise Quote(text) (%#q).
std::string BackQuote(std::string_view text);

/// A list of texts as "[" + BackQuote of each, joined by spaces + "]".
std::string BackQuoteList(std::span<const std::string> texts);

/// A list of texts in plain form (%v): "[" + texts joined by spaces + "]".
std::string PlainList(std::span<const std::string> texts);

/// Decodes one UTF-8 sequence at the start of `text`. Returns the code point
/// and its length, or {-1, 1} for an invalid or truncated sequence.
struct DecodedRune {
  int codePoint;
  std::size_t length;
};
DecodedRune DecodeRune(std::string_view text);

/// Whether `text` is valid UTF-8 throughout.
bool ValidUtf8(std::string_view text);

/// Appends `codePoint` to `out` in UTF-8.
void AppendRune(std::string& out, char32_t codePoint);

}  // namespace base

// Base64 and quoting: the URL-safe form has one text per byte string, and
// the quoted forms are valid UTF-8 and read back to the input: the
// double-quoted one through its escapes, the back-quoted one as it stands.
#include <optional>
#include <string>

#include "fuzz/check.h"
#include "internal/base/ascii.h"
#include "internal/base/base64.h"
#include "internal/base/quote.h"

namespace {

// The number that `digits` hex digits at the start of `text` spell.
std::optional<char32_t> hexAt(std::string_view text, std::size_t digits) {
  if (text.size() < digits) return std::nullopt;
  char32_t value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    int digit = base::HexValue(text[i]);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<char32_t>(digit);
  }
  return value;
}

// Reads a double-quoted text with the escapes that Quote writes.
std::optional<std::string> unquote(std::string_view quoted) {
  if (quoted.size() < 2 || !quoted.starts_with('"') || !quoted.ends_with('"')) return std::nullopt;
  std::string_view rest = quoted.substr(1, quoted.size() - 2);
  std::string out;
  while (!rest.empty()) {
    char c = rest.front();
    rest.remove_prefix(1);
    if (c == '"') return std::nullopt;
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    if (rest.empty()) return std::nullopt;
    char kind = rest.front();
    rest.remove_prefix(1);
    constexpr std::string_view kShort = "abfnrtv\\\"", kMeaning = "\a\b\f\n\r\t\v\\\"";
    if (auto at = kShort.find(kind); at != std::string_view::npos) {
      out.push_back(kMeaning[at]);
      continue;
    }
    std::size_t digits = kind == 'x' ? 2 : kind == 'u' ? 4 : kind == 'U' ? 8 : 0;
    auto value = digits ? hexAt(rest, digits) : std::nullopt;
    if (!value) return std::nullopt;
    rest.remove_prefix(digits);
    if (kind == 'x') {
      out.push_back(static_cast<char>(*value));
    } else {
      base::AppendRune(out, *value);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = fuzz::text(data, size);
  FUZZ_CHECK(base::Base64UrlDecode(base::Base64UrlEncode(input)) == std::string(input));
  if (auto decoded = base::Base64UrlDecode(input)) {
    FUZZ_CHECK(base::Base64UrlEncode(*decoded) == input);
  }
  (void)base::Base64StdEncode(input);

  std::string quoted = base::Quote(input);
  FUZZ_CHECK(base::ValidUtf8(quoted));
  FUZZ_CHECK(unquote(quoted) == std::string(input));
  std::string backQuoted = base::BackQuote(input);
  FUZZ_CHECK(base::ValidUtf8(backQuoted));
  if (backQuoted.starts_with('`')) {
    FUZZ_CHECK(backQuoted.size() >= 2 && backQuoted.ends_with('`') &&
               backQuoted.substr(1, backQuoted.size() - 2) == input);
  } else {
    FUZZ_CHECK(backQuoted == quoted);
  }
  return 0;
}

/*
 * Decodes and encodes UTF-8 and renders texts for messages in double, single or back-quotes. The
 * scanning loops share one pattern: DecodeRune reads the start of the remaining view and the loop
 * drops the length it reports, so progress rests on that length being at least 1 for non-empty
 * input. Quote and QuoteChar share appendEscapedRune, which chooses between a plain character, a
 * short escape and a numeric one. BackQuote first scans the whole text and hands it to Quote if a
 * character rules the plain form out.
 */
#include "internal/base/quote.h"

#include "internal/base/ascii.h"

namespace base {
namespace {

// Writes exactly `digits` hex digits, highest first, padding with zeros. The shifted value still
// carries the digits above the wanted one, so HexDigit has to go by the low four bits: 0x85 with
// four digits gives 0, 0, 8, 5.
void appendHex(std::string& out, unsigned value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    out.push_back(HexDigit(value >> shift));
  }
}

// Printable: not a control, format, separator (other than the ASCII space),
// private-use or non-character code point.
bool isPrintable(char32_t r) {
  if (r < 0x20 || r == 0x7F || (r >= 0x80 && r <= 0xA0) || r == 0xAD) return false;
  if (r == 0x1680 || (r >= 0x2000 && r <= 0x200F) || (r >= 0x2028 && r <= 0x202F)) return false;
  if ((r >= 0x205F && r <= 0x206F) || r == 0x3000 || r == 0xFEFF) return false;
  if ((r >= 0xE000 && r <= 0xF8FF) || (r >= 0xFFF9 && r <= 0xFFFB)) return false;
  // The mask catches the last two code points of every plane at once: both 0x1FFFE and 0x1FFFF
  // give 0xFFFE.
  if ((r & 0xFFFE) == 0xFFFE || (r >= 0xE0000 && r <= 0xE007F) || r >= 0xF0000) return false;
  return true;
}

void appendEscapedRune(std::string& out, char32_t r, char quote) {
  // This must come before the printable test, which would copy both characters bare and end the
  // quoted text early. Only the quote in use is escaped, so a double quote stays plain inside
  // single quotes.
  if (r == static_cast<char32_t>(quote) || r == '\\') {
    out.push_back('\\');
    out.push_back(static_cast<char>(r));
    return;
  }
  if (isPrintable(r)) {
    AppendRune(out, r);
    return;
  }
  switch (r) {
    case '\a':
      out += "\\a";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\v':
      out += "\\v";
      return;
    default:
      break;
  }
  if (r < 0x20 || r == 0x7F) {
    out += "\\x";
    appendHex(out, r, 2);
  } else if (r < 0x10000) {
    out += "\\u";
    appendHex(out, r, 4);
  } else {
    out += "\\U";
    appendHex(out, r, 8);
  }
}

bool isControlButTab(int r) {
  return (r >= 0 && r < 0x20 && r != '\t') || (r >= 0x7F && r <= 0x9F);
}

// Back-quotes hold a text as it is, so a byte that is not UTF-8 (r < 0) also
// calls for the escapes of double quotes: the message stays valid UTF-8.
bool canBackQuote(std::string_view text) {
  while (!text.empty()) {
    auto [r, length] = DecodeRune(text);
    if (r < 0 || r == '`' || isControlButTab(r)) return false;
    text.remove_prefix(length);
  }
  return true;
}

}  // namespace

// Only an empty text yields length 0. An invalid sequence consumes a single byte, so decoding
// resumes at the next one: in C3 61 the first byte is rejected and the "a" still comes through.
DecodedRune DecodeRune(std::string_view text) {
  if (text.empty()) return {-1, 0};
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length;
  int codePoint;
  int min;
  // C0 and C1 could only start overlong forms, and leads above F4 would exceed 0x10FFFF, so none
  // of them opens a sequence.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, codePoint = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, codePoint = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, codePoint = lead & 0x07, min = 0x10000;
  } else {
    return {-1, 1};
  }
  if (text.size() < length) return {-1, 1};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {-1, 1};
    // Each continuation byte adds six bits: E2 9C 93 goes from 0x2 to 0x9C to 0x2713.
    codePoint = (codePoint << 6) | (byte(i) & 0x3F);
  }
  // `min` rejects overlong forms the lead byte lets through, such as E0 80 80, which decodes to 0.
  // The other tests stop F4 90 80 80 (0x110000) and surrogates such as ED A0 80 (0xD800).
  if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    return {-1, 1};
  }
  return {codePoint, length};
}

// Picks the shortest form by range and does no validation of its own. 0xE9 becomes C3 A9: 0xC0 |
// 3, then 0x80 | 0x29.
void AppendRune(std::string& out, char32_t r) {
  if (r < 0x80) {
    out.push_back(static_cast<char>(r));
  } else if (r < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (r >> 6)));
    out.push_back(static_cast<char>(0x80 | (r & 0x3F)));
  } else if (r < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (r >> 12)));
    out.push_back(static_cast<char>(0x80 | ((r >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (r & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (r >> 18)));
    out.push_back(static_cast<char>(0x80 | ((r >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((r >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (r & 0x3F)));
  }
}

std::string Quote(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) {
    auto [r, length] = DecodeRune(text);
    if (r < 0) {
      out += "\\x";
      appendHex(out, static_cast<unsigned char>(text[0]), 2);
    } else {
      appendEscapedRune(out, static_cast<char32_t>(r), '"');
    }
    text.remove_prefix(length);
  }
  out.push_back('"');
  return out;
}

std::string QuoteChar(char c) {
  std::string out = "'";
  // A byte of 0x80 or above stands for the code point of the same value.
  appendEscapedRune(out, static_cast<unsigned char>(c), '\'');
  out.push_back('\'');
  return out;
}

std::string BackQuote(std::string_view text) {
  if (!canBackQuote(text)) return Quote(text);
  return "`" + std::string(text) + "`";
}

// Each element picks its quoting alone, so one list can mix both styles. An empty list gives "[]".
std::string BackQuoteList(std::span<const std::string> texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out.push_back(' ');
    out += BackQuote(texts[i]);
  }
  out.push_back(']');
  return out;
}

std::string PlainList(std::span<const std::string> texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out.push_back(' ');
    out += texts[i];
  }
  out.push_back(']');
  return out;
}

bool ValidUtf8(std::string_view text) {
  while (!text.empty()) {
    auto rune = DecodeRune(text);
    if (rune.codePoint < 0) return false;
    text.remove_prefix(rune.length);
  }
  return true;
}

}  // namespace base

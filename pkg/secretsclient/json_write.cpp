#include "internal/base/ascii.h"
#include "internal/base/quote.h"
#include "pkg/secretsclient/json.h"

namespace secretsclient {
namespace {

void appendUnicodeEscape(std::string& out, unsigned codeUnit) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(base::HexDigit(codeUnit >> shift));
}

// One quoted string. HTML-significant characters and the two line separators
// are escaped so that the text is safe to embed anywhere; each byte that is
// not valid UTF-8 becomes U+FFFD.
void appendString(std::string& out, std::string_view text) {
  out.push_back('"');
  while (!text.empty()) {
    auto [rune, length] = base::DecodeRune(text);
    if (rune < 0) {
      base::AppendRune(out, 0xFFFD);
    } else if (rune < 0x80) {
      char c = static_cast<char>(rune);
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\f':
          out += "\\f";
          break;
        case '\r':
          out += "\\r";
          break;
        case '<':
        case '>':
        case '&':
          appendUnicodeEscape(out, static_cast<unsigned>(c));
          break;
        default:
          if (rune < 0x20) {
            appendUnicodeEscape(out, static_cast<unsigned>(rune));
          } else {
            out.push_back(c);
          }
      }
    } else if (rune == 0x2028 || rune == 0x2029) {
      appendUnicodeEscape(out, static_cast<unsigned>(rune));
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  out.push_back('"');
}

// Shared by the compact and the indented forms: `open`, the items joined by
// `separator`, then `close`; `separator` and `close` carry the indentation.
template <class Range, class AppendItem>
std::string writeContainer(const Range& items, char open, char close, bool indent,
                           AppendItem appendItem) {
  std::string out(1, open);
  if (items.empty()) {
    out.push_back(close);
    return out;
  }
  bool first = true;
  for (const auto& item : items) {
    if (!first) out.push_back(',');
    if (indent) out += "\n  ";
    appendItem(out, item);
    first = false;
  }
  if (indent) out.push_back('\n');
  out.push_back(close);
  return out;
}

std::string writeArray(const StringList& value, bool indent) {
  if (!value) return "null";
  return writeContainer(*value, '[', ']', indent,
                        [](std::string& out, const std::string& s) { appendString(out, s); });
}

std::string writeMap(const StringMap& value, bool indent) {
  if (!value) return "null";
  // std::map orders its keys by std::string's comparison, which is byte-wise.
  return writeContainer(*value, '{', '}', indent, [indent](std::string& out, const auto& member) {
    appendString(out, member.first);
    out += indent ? ": " : ":";
    appendString(out, member.second);
  });
}

}  // namespace

std::string EncodeStringArray(const StringList& value) { return writeArray(value, false); }
std::string EncodeStringMap(const StringMap& value) { return writeMap(value, false); }
std::string IndentStringArray(const StringList& value) { return writeArray(value, true); }
std::string IndentStringMap(const StringMap& value) { return writeMap(value, true); }

}  // namespace secretsclient

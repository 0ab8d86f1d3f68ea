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

// The JSON text as it is made: gathered in one string, or, with `write`,
// handed out in pieces whenever that string has filled.
class Output {
 public:
  explicit Output(const std::function<void(std::string_view)>* write = nullptr) : write_(write) {}

  std::string& text() { return text_; }

  void itemDone() {
    if (write_ != nullptr && text_.size() >= kPiece) flush();
  }

  std::string finish() {
    if (write_ != nullptr) flush();
    return std::move(text_);
  }

 private:
  static constexpr std::size_t kPiece = 64 * 1024;

  void flush() {
    (*write_)(text_);
    text_.clear();
  }

  const std::function<void(std::string_view)>* write_;
  std::string text_;
};

// Shared by the compact and the indented forms: `open`, the items joined by
// commas (each on its own line when indented), then `close`.
template <class Range, class AppendItem>
void writeContainer(Output& output, const Range& items, char open, char close, bool indent,
                    AppendItem appendItem) {
  std::string& out = output.text();
  out.push_back(open);
  bool first = true;
  for (const auto& item : items) {
    if (!first) out.push_back(',');
    if (indent) out += "\n  ";
    appendItem(out, item);
    output.itemDone();
    first = false;
  }
  if (indent && !first) out.push_back('\n');
  out.push_back(close);
}

void appendMember(std::string& out, std::string_view name, std::string_view value, bool indent) {
  appendString(out, name);
  out += indent ? ": " : ":";
  appendString(out, value);
}

std::string writeArray(const StringList& value, bool indent) {
  if (!value) return "null";
  Output output;
  writeContainer(output, *value, '[', ']', indent,
                 [](std::string& out, const std::string& s) { appendString(out, s); });
  return output.finish();
}

std::string writeMap(const StringMap& value, bool indent) {
  if (!value) return "null";
  Output output;
  // std::map orders its keys by std::string's comparison, which is byte-wise.
  writeContainer(output, *value, '{', '}', indent, [indent](std::string& out, const auto& member) {
    appendMember(out, member.first, member.second, indent);
  });
  return output.finish();
}

}  // namespace

std::string EncodeStringArray(const StringList& value) { return writeArray(value, false); }
std::string EncodeStringMap(const StringMap& value) { return writeMap(value, false); }
std::string IndentStringArray(const StringList& value) { return writeArray(value, true); }
std::string IndentStringMap(const StringMap& value) { return writeMap(value, true); }

void WriteIndentedStringMap(const MapText& value,
                            const std::function<void(std::string_view)>& write) {
  Output output(&write);
  if (!value) {
    output.text() = "null";
  } else {
    std::string name, text;
    writeContainer(output, *value, '{', '}', true, [&](std::string& out, const auto& member) {
      appendMember(out, DecodedText(member.name, name), DecodedText(member.value, text), true);
    });
  }
  output.finish();
}

}  // namespace secretsclient

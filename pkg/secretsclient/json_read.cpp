#include <algorithm>
#include <optional>
#include <vector>

#include "internal/base/ascii.h"
#include "internal/base/quote.h"
#include "pkg/secretsclient/json.h"

namespace secretsclient {
namespace {

// Skipped values deeper than this are refused rather than followed.
constexpr std::size_t kMaxDepth = 10000;

const char* kindOf(char c) {
  switch (c) {
    case '"':
      return "a text";
    case 't':
    case 'f':
      return "a boolean";
    case 'n':
      return "null";
    case '[':
      return "an array";
    case '{':
      return "an object";
    default:
      return (c == '-' || (c >= '0' && c <= '9')) ? "a number" : nullptr;
  }
}

// A strict single-pass reader. A syntax error ends the reading at once; a
// value of the wrong kind is noted and reading goes on, so that a syntax
// error later in the text is still the one reported.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool atEnd() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }
  bool peekIs(char c) const { return !atEnd() && peek() == c; }
  void advance() { ++pos_; }

  void skipSpace() {
    while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) {
      ++pos_;
    }
  }

  bool fail(std::string message) {
    if (!syntaxError_) syntaxError_ = "json: " + message;
    return false;
  }

  bool unexpected(const char* context = "") {
    if (atEnd()) return fail("unexpected end of input");
    return fail("invalid character " + base::QuoteChar(peek()) + context + " at offset " +
                std::to_string(pos_));
  }

  void noteKind(const char* found, const char* wanted) {
    if (!typeError_) {
      typeError_ = std::string("json: cannot decode ") + found + " at offset " +
                   std::to_string(pos_) + " as " + wanted;
    }
  }

  // Notes the kind of a value that cannot be taken, then steps over it.
  bool skipUnwanted(const char* wanted) {
    if (const char* found = kindOf(peek())) noteKind(found, wanted);
    return skipValue();
  }

  bool expectEnd() {
    skipSpace();
    if (atEnd()) return true;
    return unexpected(" after top-level value");
  }

  bool readLiteral(std::string_view word) {
    if (text_.substr(pos_, word.size()) == word) {
      pos_ += word.size();
      return true;
    }
    for (char expected : word) {
      if (atEnd() || peek() != expected) return unexpected(" in literal");
      ++pos_;
    }
    return true;
  }

  bool readNumber() {
    if (peekIs('-')) advance();
    if (peekIs('0')) {
      advance();
    } else if (!readDigits()) {
      return unexpected(" in numeric literal");
    }
    if (peekIs('.')) {
      advance();
      if (!readDigits()) return unexpected(" after decimal point in numeric literal");
    }
    if (peekIs('e') || peekIs('E')) {
      advance();
      if (peekIs('+') || peekIs('-')) advance();
      if (!readDigits()) return unexpected(" in exponent of numeric literal");
    }
    return true;
  }

  /// Reads a string at the opening quote into `out` (or just checks it when
  /// `out` is null).
  bool readString(std::string* out) {
    advance();
    for (;;) {
      std::size_t start = pos_;
      while (!atEnd() && isPlain(peek())) ++pos_;
      if (out) out->append(text_.substr(start, pos_ - start));
      if (atEnd()) return fail("unexpected end of input in string literal");
      unsigned char c = static_cast<unsigned char>(peek());
      if (c == '"') {
        advance();
        return true;
      }
      if (c == '\\') {
        changed_ = true;
        if (!readEscape(out)) return false;
      } else if (c < 0x20) {
        return unexpected(" in string literal");
      } else {
        auto [rune, length] = base::DecodeRune(text_.substr(pos_));
        if (rune < 0) changed_ = true;
        if (out) {
          if (rune < 0) {
            base::AppendRune(*out, 0xFFFD);
          } else {
            out->append(text_.substr(pos_, length));
          }
        }
        pos_ += length;
      }
    }
  }

  /// Checks a string at the opening quote and leaves it in the text.
  bool readJsonText(JsonText& text) {
    std::size_t start = pos_;
    changed_ = false;
    if (!readString(nullptr)) return false;
    text = {text_.substr(start, pos_ - start), !changed_};
    return true;
  }

  /// After an opening brace or a comma inside an object: a member name and its colon.
  bool readMemberName(std::string* name) {
    return readMemberNameWith([&] { return readString(name); });
  }
  bool readMemberName(JsonText& name) {
    return readMemberNameWith([&] { return readJsonText(name); });
  }

  template <class ReadName>
  bool readMemberNameWith(ReadName readName) {
    skipSpace();
    if (!peekIs('"')) return unexpected(" looking for beginning of object key string");
    if (!readName()) return false;
    skipSpace();
    if (!peekIs(':')) return unexpected(" after object key");
    advance();
    return true;
  }

  /// Checks one value of any kind and steps over it, without recursion.
  bool skipValue() {
    std::vector<char> closers;
    for (;;) {
      skipSpace();
      if (atEnd()) return unexpected();
      char c = peek();
      bool valueDone = true;
      if (c == '[' || c == '{') {
        if (closers.size() >= kMaxDepth) return fail("nesting too deep");
        advance();
        closers.push_back(c == '[' ? ']' : '}');
        skipSpace();
        if (peekIs(closers.back())) {
          advance();
          closers.pop_back();
        } else {
          if (closers.back() == '}' && !readMemberName(nullptr)) return false;
          valueDone = false;
        }
      } else if (!skipScalar(c)) {
        return false;
      }
      if (!valueDone) continue;
      // Close finished containers until a comma asks for the next value.
      for (;;) {
        if (closers.empty()) return true;
        skipSpace();
        if (peekIs(',')) {
          advance();
          if (closers.back() == '}' && !readMemberName(nullptr)) return false;
          break;
        }
        if (!peekIs(closers.back())) {
          return unexpected(closers.back() == ']' ? " after array element"
                                                  : " after object key:value pair");
        }
        advance();
        closers.pop_back();
      }
    }
  }

  const std::optional<std::string>& syntaxError() const { return syntaxError_; }
  const std::optional<std::string>& typeError() const { return typeError_; }

 private:
  static bool isPlain(char c) {
    auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x80 && c != '"' && c != '\\';
  }

  bool readDigits() {
    std::size_t start = pos_;
    while (!atEnd() && peek() >= '0' && peek() <= '9') ++pos_;
    return pos_ > start;
  }

  bool skipScalar(char c) {
    switch (c) {
      case '"':
        return readString(nullptr);
      case 't':
        return readLiteral("true");
      case 'f':
        return readLiteral("false");
      case 'n':
        return readLiteral("null");
      default:
        if (c == '-' || (c >= '0' && c <= '9')) return readNumber();
        return unexpected(" looking for beginning of value");
    }
  }

  std::optional<unsigned> readHex4() {
    if (text_.size() - pos_ < 4) return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      int digit = base::HexValue(text_[pos_ + i]);
      if (digit < 0) return std::nullopt;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
  }

  // A \u escape; a surrogate that does not pair up with the escape after it
  // becomes U+FFFD, and that next escape is read on its own.
  bool readUnicodeEscape(std::string* out) {
    auto unit = readHex4();
    if (!unit) return unexpected(" in \\u hexadecimal character escape");
    pos_ += 4;
    char32_t rune = *unit;
    if (rune >= 0xD800 && rune <= 0xDFFF) {
      std::optional<unsigned> low;
      if (rune < 0xDC00 && text_.substr(pos_, 2) == "\\u") {
        pos_ += 2;
        low = readHex4();
        pos_ -= 2;
      }
      if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
        rune = 0x10000 + ((rune - 0xD800) << 10) + (*low - 0xDC00);
        pos_ += 6;
      } else {
        rune = 0xFFFD;
      }
    }
    if (out) base::AppendRune(*out, rune);
    return true;
  }

  bool readEscape(std::string* out) {
    advance();
    if (atEnd()) return fail("unexpected end of input in string escape code");
    char c = peek();
    char decoded;
    switch (c) {
      case '"':
        decoded = '"';
        break;
      case '\\':
        decoded = '\\';
        break;
      case '/':
        decoded = '/';
        break;
      case 'b':
        decoded = '\b';
        break;
      case 'f':
        decoded = '\f';
        break;
      case 'n':
        decoded = '\n';
        break;
      case 'r':
        decoded = '\r';
        break;
      case 't':
        decoded = '\t';
        break;
      case 'u':
        advance();
        return readUnicodeEscape(out);
      default:
        return unexpected(" in string escape code");
    }
    advance();
    if (out) out->push_back(decoded);
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  bool changed_ = false;  // the last string read held an escape or a byte that is not UTF-8
  std::optional<std::string> syntaxError_;
  std::optional<std::string> typeError_;
};

base::Result<void> finish(const Reader& reader) {
  if (reader.syntaxError()) return base::Fail(*reader.syntaxError());
  if (reader.typeError()) return base::Fail(*reader.typeError());
  return {};
}

// A text where one is wanted: a string (read by `readString`), null
// (`onNull` runs) or a value of another kind (an error).
template <class ReadString, class OnNull>
bool readTextWith(Reader& reader, ReadString readString, OnNull onNull) {
  reader.skipSpace();
  if (reader.atEnd()) return reader.unexpected();
  char c = reader.peek();
  if (c == '"') return readString();
  if (c == 'n') {
    onNull();
    return reader.readLiteral("null");
  }
  return reader.skipUnwanted("a text");
}

bool readText(Reader& reader, std::string& value, std::string_view ifNull) {
  value.clear();
  return readTextWith(
      reader, [&] { return reader.readString(&value); }, [&] { value = ifNull; });
}

// The items of an array or object after its opening bracket, each read by
// `readItem`, up to `close`; `context` describes a wrong character between them.
template <class ReadItem>
bool readItems(Reader& reader, char close, const char* context, ReadItem readItem) {
  reader.skipSpace();
  if (reader.peekIs(close)) {
    reader.advance();
    return true;
  }
  for (;;) {
    if (!readItem()) return false;
    reader.skipSpace();
    if (reader.peekIs(',')) {
      reader.advance();
      continue;
    }
    if (!reader.peekIs(close)) return reader.unexpected(context);
    reader.advance();
    return true;
  }
}

// A whole document: null (making `result` absent), a container opened by
// `open` whose rest `readBody` reads, or a value of another kind (an error);
// then nothing but white space.
template <class Target, class ReadBody>
bool readDocument(Reader& reader, char open, const char* wanted, Target& result,
                  ReadBody readBody) {
  reader.skipSpace();
  if (reader.atEnd()) return reader.unexpected();
  char c = reader.peek();
  if (c == 'n') {
    result.reset();
    return reader.readLiteral("null") && reader.expectEnd();
  }
  if (c != open) return reader.skipUnwanted(wanted) && reader.expectEnd();
  reader.advance();
  return readBody() && reader.expectEnd();
}

// A null element keeps the previous element at that position, or is the empty text.
bool readArray(Reader& reader, const StringList& previous, StringList& result) {
  return readDocument(reader, '[', "an array of texts", result, [&] {
    std::vector<std::string> items;
    bool ok = readItems(reader, ']', " after array element", [&] {
      std::size_t index = items.size();
      std::string_view ifNull;
      if (previous && index < previous->size()) ifNull = (*previous)[index];
      return readText(reader, items.emplace_back(), ifNull);
    });
    if (ok) result = std::move(items);
    return ok;
  });
}

// A null member value is the empty text.
bool readMap(Reader& reader, StringMap& result) {
  return readDocument(reader, '{', "an object of texts", result, [&] {
    if (!result) result.emplace();
    std::string name;
    std::string value;
    return readItems(reader, '}', " after object key:value pair", [&] {
      name.clear();
      if (!reader.readMemberName(&name) || !readText(reader, value, "")) return false;
      // A repeated name: the later member wins.
      (*result)[name] = value;
      return true;
    });
  });
}

// The same rules as readMap, the members left in the text; null values as
// the empty JsonText.
bool readMapInPlace(Reader& reader, std::string_view json, MapText& result) {
  return readDocument(reader, '{', "an object of texts", result, [&] {
    result.emplace();
    // Room for every member ahead, so that the list is never copied as it
    // grows: each member has a colon and takes at least 6 bytes ("":"",).
    // Room that is not used is never written, and takes no memory.
    auto colons = static_cast<std::size_t>(std::ranges::count(json, ':'));
    result->reserve(std::min(colons, json.size() / 6 + 1));
    return readItems(reader, '}', " after object key:value pair", [&] {
      MapMemberText& member = result->emplace_back();
      return reader.readMemberName(member.name) &&
             readTextWith(
                 reader, [&] { return reader.readJsonText(member.value); }, [] {});
    });
  });
}

// Ascending byte order of the decoded names; of a repeated name only the
// member that came last stays.
void sortAndDropRepeats(std::vector<MapMemberText>& members) {
  std::string left, right;
  auto sameName = [&](const MapMemberText& a, const MapMemberText& b) {
    return DecodedText(a.name, left) == DecodedText(b.name, right);
  };
  // Views into one text: their addresses give the order in which the members came.
  std::ranges::sort(members, [&](const MapMemberText& a, const MapMemberText& b) {
    auto order = DecodedText(a.name, left).compare(DecodedText(b.name, right));
    return order != 0 ? order < 0 : a.name.quoted.data() < b.name.quoted.data();
  });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (i + 1 < members.size() && sameName(members[i], members[i + 1])) continue;
    members[kept++] = members[i];
  }
  members.resize(kept);
}

}  // namespace

std::string_view DecodedText(const JsonText& text, std::string& scratch) {
  if (text.quoted.size() < 2) return {};
  if (text.verbatim) return text.quoted.substr(1, text.quoted.size() - 2);
  scratch.clear();
  Reader(text.quoted).readString(&scratch);
  return scratch;
}

base::Result<MapText> ReadStringMapInPlace(std::string_view json) {
  Reader reader(json);
  MapText result;
  readMapInPlace(reader, json, result);
  RETURN_IF_ERROR(finish(reader));
  if (result) sortAndDropRepeats(*result);
  return result;
}

base::Result<void> DecodeStringArrayInto(std::string_view json, StringList& target) {
  Reader reader(json);
  StringList result;
  readArray(reader, target, result);
  auto status = finish(reader);
  if (status) target = std::move(result);
  return status;
}

base::Result<void> DecodeStringMapInto(std::string_view json, StringMap& target) {
  Reader reader(json);
  StringMap result = target;
  readMap(reader, result);
  auto status = finish(reader);
  if (status) target = std::move(result);
  return status;
}

base::Result<StringList> DecodeStringArray(std::string_view json) {
  StringList result;
  auto status = DecodeStringArrayInto(json, result);
  RETURN_IF_ERROR(status);
  return result;
}

base::Result<StringMap> DecodeStringMap(std::string_view json) {
  StringMap result;
  auto status = DecodeStringMapInto(json, result);
  RETURN_IF_ERROR(status);
  return result;
}

}  // namespace secretsclient

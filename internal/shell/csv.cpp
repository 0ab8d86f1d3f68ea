/*
 * Reads and writes one comma-separated record. ReadRecord moves a single Cursor over the text and
 * hands it to readQuoted or readPlain, which leave it on the comma, the line end or the end of the
 * text. The cursor counts lines and columns as it goes, so an error can name its place.
 */
#include "internal/shell/csv.h"

namespace shell {
namespace {

constexpr std::string_view kBareQuote = "bare \" in non-quoted-field";
constexpr std::string_view kBadQuote = "extraneous or missing \" in quoted-field";

// Walks the text keeping the 1-based line and column of the next byte.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  bool AtEnd() const { return at_ >= text_.size(); }
  // Needs a byte to read: callers ask AtEnd first.
  char Peek() const { return text_[at_]; }
  // A lone "\r" is no line end and stays part of a field.
  bool AtLineEnd() const {
    return !AtEnd() &&
           (Peek() == '\n' || (Peek() == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n'));
  }
  void Advance() {
    if (text_[at_] == '\n') {
      ++line_;
      column_ = 1;
    } else {
      // Columns count bytes, so a multi-byte character moves the column by more than one.
      ++column_;
    }
    ++at_;
  }
  void SkipLineEnd() {
    if (Peek() == '\r') Advance();
    Advance();
  }
  base::Error ErrorHere(std::string_view cause) const {
    return base::Error("parse error on line " + std::to_string(line_) + ", column " +
                       std::to_string(column_) + ": " + std::string(cause));
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  int line_ = 1;
  int column_ = 1;
};

// Reads a quoted field; the cursor stands on its opening quote.
base::Result<std::string> readQuoted(Cursor& cursor) {
  std::string field;
  cursor.Advance();
  for (;;) {
    if (cursor.AtEnd()) return base::Fail(cursor.ErrorHere(kBadQuote));
    char c = cursor.Peek();
    if (c != '"') {
      field.push_back(c);
      cursor.Advance();
      continue;
    }
    // The copy remembers where the quote stood, because what follows decides whether it was wrong.
    // For "a"b the error names column 3, the second quote, not the b after it.
    Cursor closing = cursor;
    cursor.Advance();
    if (!cursor.AtEnd() && cursor.Peek() == '"') {
      field.push_back('"');
      cursor.Advance();
      continue;
    }
    if (cursor.AtEnd() || cursor.Peek() == ',' || cursor.AtLineEnd()) return field;
    return base::Fail(closing.ErrorHere(kBadQuote));
  }
}

base::Result<std::string> readPlain(Cursor& cursor) {
  std::string field;
  while (!cursor.AtEnd() && cursor.Peek() != ',' && !cursor.AtLineEnd()) {
    if (cursor.Peek() == '"') return base::Fail(cursor.ErrorHere(kBareQuote));
    field.push_back(cursor.Peek());
    cursor.Advance();
  }
  return field;
}

bool needsQuotes(std::string_view field) {
  if (field.empty()) return false;
  if (field.find_first_of(",\"\r\n") != std::string_view::npos) return true;
  return field.front() == ' ' || field.front() == '\t';
}

}  // namespace

base::Result<std::vector<std::string>> ReadRecord(std::string_view text) {
  Cursor cursor(text);
  while (cursor.AtLineEnd()) cursor.SkipLineEnd();
  std::vector<std::string> fields;
  if (cursor.AtEnd()) return fields;
  for (;;) {
    // After a trailing comma the cursor is at the end and readPlain gives an empty field, so "a,"
    // yields "a" and "".
    auto field = (!cursor.AtEnd() && cursor.Peek() == '"') ? readQuoted(cursor) : readPlain(cursor);
    RETURN_IF_ERROR(field);
    fields.push_back(std::move(*field));
    if (cursor.AtEnd() || cursor.AtLineEnd()) return fields;
    cursor.Advance();  // the comma
  }
}

std::string WriteRecord(std::span<const std::string> fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out.push_back(',');
    const std::string& field = fields[i];
    if (!needsQuotes(field)) {
      out += field;
      continue;
    }
    out.push_back('"');
    for (char c : field) {
      // Doubles a quote inside the field, which readQuoted turns back into one.
      if (c == '"') out.push_back('"');
      out.push_back(c);
    }
    out.push_back('"');
  }
  return out;
}

}  // namespace shell

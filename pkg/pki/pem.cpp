#include "pkg/pki/pem.h"

#include <array>
#include <cstdint>

#include "internal/base/base64.h"

namespace pki {
namespace {

constexpr std::string_view kBegin = "-----BEGIN ";
constexpr std::string_view kEnd = "-----END ";
constexpr std::string_view kDashes = "-----";

struct Line {
  std::string_view text;  // without the line end and trailing spaces and tabs
  std::string_view rest;  // after the line feed
};

// Splits off one line; a carriage return before the line feed is part of the line end.
Line splitLine(std::string_view data) {
  std::size_t feed = data.find('\n');
  std::size_t end = feed == std::string_view::npos ? data.size() : feed;
  std::string_view rest =
      feed == std::string_view::npos ? data.substr(data.size()) : data.substr(feed + 1);
  if (feed != std::string_view::npos && end > 0 && data[end - 1] == '\r') --end;
  std::string_view text = data.substr(0, end);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return {text, rest};
}

// Standard base64 with padding; spaces, tabs, carriage returns and line
// feeds anywhere are ignored. Padding may only close the text.
std::optional<std::string> decodeBase64(std::string_view text) {
  std::string out;
  std::array<int, 4> quantum{};
  std::size_t filled = 0;
  int padding = 0;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (padding > 0 && c != '=') return std::nullopt;
    if (c == '=') {
      if (filled < 2) return std::nullopt;
      ++padding;
      quantum[filled++] = 0;
    } else {
      int value = base::Base64StdValue(c);
      if (value < 0) return std::nullopt;
      quantum[filled++] = value;
    }
    if (filled == 4) {
      std::uint32_t bits = (static_cast<std::uint32_t>(quantum[0]) << 18) |
                           (static_cast<std::uint32_t>(quantum[1]) << 12) |
                           (static_cast<std::uint32_t>(quantum[2]) << 6) |
                           static_cast<std::uint32_t>(quantum[3]);
      out.push_back(static_cast<char>(bits >> 16));
      if (padding < 2) out.push_back(static_cast<char>((bits >> 8) & 0xff));
      if (padding < 1) out.push_back(static_cast<char>(bits & 0xff));
      filled = 0;
      if (padding > 0) padding = 3;  // nothing but white space may follow
    }
  }
  if (filled != 0) return std::nullopt;
  return out;
}

// Where the first line of `data` that starts with `prefix` starts: at the
// very start or right after a line feed.
std::size_t findLineStart(std::string_view data, std::string_view prefix) {
  if (data.starts_with(prefix)) return 0;
  std::size_t at = data.find(std::string("\n").append(prefix));
  return at == std::string_view::npos ? at : at + 1;
}

bool isHeaderLine(std::string_view line) { return line.find(':') != std::string_view::npos; }

struct Parsed {
  PemBlock block;
  std::string_view rest;
};

// Reads the block whose begin line has just been split off.
std::optional<Parsed> parseBlock(std::string_view label, std::string_view body) {
  PemBlock block;
  block.label = std::string(label);
  for (;;) {
    if (body.empty()) return std::nullopt;
    Line line = splitLine(body);
    if (!isHeaderLine(line.text)) break;
    block.hasHeaders = true;
    body = line.rest;
  }

  std::size_t endLine = findLineStart(body, kEnd);
  if (endLine == std::string_view::npos) return std::nullopt;
  std::string_view base64 = body.substr(0, endLine);
  std::string_view trailer = body.substr(endLine + kEnd.size());
  if (!trailer.starts_with(label) || !trailer.substr(label.size()).starts_with(kDashes)) {
    return std::nullopt;
  }
  Line after = splitLine(trailer.substr(label.size() + kDashes.size()));
  if (!after.text.empty()) return std::nullopt;

  auto bytes = decodeBase64(base64);
  if (!bytes) return std::nullopt;
  block.bytes = std::move(*bytes);
  return Parsed{std::move(block), after.rest};
}

}  // namespace

std::optional<PemBlock> PemReader::Next() {
  for (;;) {
    std::size_t begin = findLineStart(rest_, kBegin);
    if (begin == std::string_view::npos) {
      rest_ = rest_.substr(rest_.size());
      return std::nullopt;
    }
    Line beginLine = splitLine(rest_.substr(begin + kBegin.size()));
    rest_ = beginLine.rest;
    if (!beginLine.text.ends_with(kDashes)) continue;
    std::string_view label = beginLine.text.substr(0, beginLine.text.size() - kDashes.size());
    if (auto parsed = parseBlock(label, rest_)) {
      rest_ = parsed->rest;
      return std::move(parsed->block);
    }
  }
}

std::optional<PemBlock> FirstPemBlock(std::string_view data) { return PemReader(data).Next(); }

std::string EncodePem(std::string_view label, std::string_view der) {
  std::string base64 = base::Base64StdEncode(der);
  std::string out;
  out.reserve(base64.size() + base64.size() / 64 + 2 * (label.size() + 20));
  out.append(kBegin).append(label).append(kDashes).push_back('\n');
  for (std::size_t i = 0; i < base64.size(); i += 64) {
    out.append(base64, i, 64).push_back('\n');
  }
  out.append(kEnd).append(label).append(kDashes).push_back('\n');
  return out;
}

}  // namespace pki

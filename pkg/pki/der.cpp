#include "pkg/pki/der.h"

namespace pki::der {
namespace {

// Short form below 128; else 0x80 plus the count of the big-endian bytes that follow.
std::string lengthOctets(std::size_t length) {
  if (length < 0x80) return std::string(1, static_cast<char>(length));
  std::string bytes;
  for (; length > 0; length >>= 8) bytes.insert(bytes.begin(), static_cast<char>(length & 0xff));
  return static_cast<char>(0x80 | bytes.size()) + bytes;
}

struct Header {
  std::size_t size;    // of the tag and the length octets
  std::size_t length;  // of the content
};

// Reads the length octets after a tag. A long form must be needed: 0x81 for
// 128 to 255 bytes, 0x82 for 256 to 65535.
std::optional<Header> readHeader(Bytes in) {
  if (in.size() < 2) return std::nullopt;
  if (in[1] < 0x80) return Header{2, in[1]};
  if (in[1] == 0x81 && in.size() >= 3 && in[2] >= 0x80) return Header{3, in[2]};
  if (in[1] == 0x82 && in.size() >= 4 && in[2] != 0) {
    return Header{4, (std::size_t{in[2]} << 8) | in[3]};
  }
  return std::nullopt;
}

}  // namespace

Writer& Writer::Reserve(std::size_t capacity) {
  out_.reserve(capacity);
  return *this;
}

Writer& Writer::Add(Tag tag, std::string_view content) {
  out_.push_back(static_cast<char>(tag));
  out_.append(lengthOctets(content.size())).append(content);
  return *this;
}

Writer& Writer::Add(Tag tag, Bytes content) {
  return Add(tag, std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
}

Writer& Writer::Open(Tag tag) {
  out_.push_back(static_cast<char>(tag));
  open_.push_back(out_.size());
  out_.push_back('\0');
  return *this;
}

Writer& Writer::Close() {
  std::size_t at = open_.back();
  open_.pop_back();
  out_.replace(at, 1, lengthOctets(out_.size() - at - 1));
  return *this;
}

std::string Writer::Take() { return std::move(out_); }

std::string Element(Tag tag, std::string_view content) { return Writer().Add(tag, content).Take(); }

std::string Element(Tag tag, Bytes content) { return Writer().Add(tag, content).Take(); }

std::optional<Bytes> Reader::Take(Tag tag) {
  if (!NextIs(tag)) return std::nullopt;
  auto header = readHeader(in_);
  if (!header || in_.size() - header->size < header->length) return std::nullopt;
  Bytes content = in_.subspan(header->size, header->length);
  in_ = in_.subspan(header->size + header->length);
  return content;
}

std::optional<Reader> Reader::Enter(Tag tag) {
  auto content = Take(tag);
  if (!content) return std::nullopt;
  return Reader(*content);
}

}  // namespace pki::der

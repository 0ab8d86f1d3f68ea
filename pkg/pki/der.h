// DER elements (tag, length, content) for the few structures that are
// written or read by hand. Only one-byte tags, and definite lengths.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pki::der {

using Tag = unsigned char;
using Bytes = std::span<const unsigned char>;

inline constexpr Tag kBoolean = 0x01;
inline constexpr Tag kInteger = 0x02;
inline constexpr Tag kBitString = 0x03;
inline constexpr Tag kOctetString = 0x04;
inline constexpr Tag kNull = 0x05;
inline constexpr Tag kOid = 0x06;
inline constexpr Tag kUtf8String = 0x0c;
inline constexpr Tag kPrintableString = 0x13;
inline constexpr Tag kIa5String = 0x16;
inline constexpr Tag kUtcTime = 0x17;
inline constexpr Tag kGeneralizedTime = 0x18;
inline constexpr Tag kSequence = 0x30;

/// The tag of field [n] of a structure, holding elements (constructed) or
/// bytes (primitive). n is below 31.
constexpr Tag ContextConstructed(unsigned n) { return static_cast<Tag>(0xa0 | n); }
constexpr Tag ContextPrimitive(unsigned n) { return static_cast<Tag>(0x80 | n); }

/// Appends elements to one byte string. The lengths of constructed elements
/// are filled in when they close, in place: content written into a string
/// with enough capacity reserved never moves to other memory.
class Writer {
 public:
  Writer& Reserve(std::size_t capacity);
  /// One element with `content`.
  Writer& Add(Tag tag, std::string_view content);
  Writer& Add(Tag tag, Bytes content);
  /// Starts an element whose content is what is added until its Close().
  Writer& Open(Tag tag);
  Writer& Close();
  /// The bytes written; every opened element must be closed.
  std::string Take();

 private:
  std::string out_;
  std::vector<std::size_t> open_;  // where the length of each open element goes
};

/// One element, a shorthand for a Writer that adds it alone.
std::string Element(Tag tag, std::string_view content);
std::string Element(Tag tag, Bytes content);

/// Takes elements off the front of DER bytes. The lengths it takes are
/// minimal and at most two bytes long (content up to 65535 bytes); anything
/// else it refuses, and leaves in place.
class Reader {
 public:
  explicit Reader(Bytes in) : in_(in) {}

  /// The content of the next element, when it has `tag`.
  std::optional<Bytes> Take(Tag tag);
  /// The same, as a reader of the elements in that content.
  std::optional<Reader> Enter(Tag tag);
  /// Whether a next element starts with `tag`.
  bool NextIs(Tag tag) const { return !in_.empty() && in_[0] == tag; }
  bool AtEnd() const { return in_.empty(); }

 private:
  Bytes in_;
};

}  // namespace pki::der

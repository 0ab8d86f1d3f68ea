#include "pkg/pki/der.h"

namespace pki {

std::size_t DerHeaderSize(std::size_t length) {
  std::size_t size = 2;
  if (length < 0x80) return size;
  for (; length > 0; length >>= 8) ++size;
  return size;
}

unsigned char* PutDerHeader(unsigned char* at, unsigned char tag, std::size_t length) {
  *at++ = tag;
  if (length < 0x80) {
    *at++ = static_cast<unsigned char>(length);
    return at;
  }
  std::size_t bytes = DerHeaderSize(length) - 2;
  *at++ = static_cast<unsigned char>(0x80 | bytes);
  for (std::size_t i = bytes; i > 0; --i) *at++ = static_cast<unsigned char>(length >> (8 * (i - 1)));
  return at;
}

}  // namespace pki

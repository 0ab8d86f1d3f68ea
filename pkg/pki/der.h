// DER tag and length headers, for the few structures written by hand.
#pragma once

#include <cstddef>

namespace pki {

/// Bytes of the tag and the length in front of `length` bytes of content.
std::size_t DerHeaderSize(std::size_t length);

/// Writes the tag and the length (short form below 128, else long form) at
/// `at`, which has room for DerHeaderSize(length) bytes; returns the position
/// after them.
unsigned char* PutDerHeader(unsigned char* at, unsigned char tag, std::size_t length);

}  // namespace pki

// DER in and out of OpenSSL's objects through the library's d2i and i2d
// functions. Header only, like the handles: a program links only the
// functions it calls.
#pragma once

#include <openssl/crypto.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace pki {

/// What a d2i function read from a whole input.
template <class Ptr>
struct Decoded {
  Ptr value;              // null when the input did not decode, or did not end with it
  bool trailing = false;  // the object decoded, but bytes were left after it
};

/// The object that `decode`, called as a d2i function (`decode(nullptr, &at,
/// length)`), reads from `der`; it counts only when it fills the whole input.
template <class Ptr, class Decode>
Decoded<Ptr> DecodeWhole(std::string_view der, Decode decode) {
  const auto* at = reinterpret_cast<const unsigned char*>(der.data());
  const unsigned char* end = at + der.size();
  Decoded<Ptr> result{Ptr(decode(nullptr, &at, static_cast<long>(der.size())))};
  if (result.value && at != end) {
    result.value.reset();
    result.trailing = true;
  }
  return result;
}

/// The DER that the i2d function `encode` gives for `object`, or the empty
/// text when it fails. The library's buffer is wiped before it is freed: the
/// DER may hold a private key.
template <class T>
std::string EncodeToString(const T& object, int (*encode)(const T*, unsigned char**)) {
  unsigned char* der = nullptr;
  int length = encode(&object, &der);
  if (length <= 0) return {};
  std::string out(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
  OPENSSL_clear_free(der, static_cast<std::size_t>(length));
  return out;
}

}  // namespace pki

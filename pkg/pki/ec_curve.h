// The elliptic curves that the programs take: P-224, P-256, P-384 and P-521,
// named. A key that spells out its curve's parameters names no curve, even
// when they are those of one of these: such keys are refused everywhere.
#pragma once

#include <openssl/evp.h>

#include <cstddef>

namespace pki {

/// One of the four NIST curves, with what the programs need to know of it.
struct NistCurve {
  int nid;
  std::size_t scalarSize;     // bytes of a private scalar, as many as of the group order
  const EVP_MD* (*digest)();  // the hash that signatures with such a key use
};

/// The NIST curve with the OpenSSL `nid`, or null for any other curve.
const NistCurve* FindNistCurve(int nid);

/// Whether `key` is an EC key on one of the four NIST curves, given by name.
bool OnNamedNistCurve(const EVP_PKEY& key);

/// Whether `key` is an EC key that gives its curve by its parameters.
bool HasExplicitCurve(const EVP_PKEY& key);

}  // namespace pki

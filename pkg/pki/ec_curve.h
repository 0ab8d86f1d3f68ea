// The elliptic curves that the programs take: P-224, P-256, P-384 and P-521,
// named. A key that spells out its curve's parameters names no curve, even
// when they are those of one of these: such keys are refused everywhere.
#pragma once

#include <openssl/evp.h>

namespace pki {

/// Whether `key` is an EC key on one of the four NIST curves, given by name.
bool OnNamedNistCurve(const EVP_PKEY& key);

/// Whether `key` is an EC key that gives its curve by its parameters.
bool HasExplicitCurve(const EVP_PKEY& key);

}  // namespace pki

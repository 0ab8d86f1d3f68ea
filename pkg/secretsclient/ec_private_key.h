// A direct reader for the usual PKCS #8 form of a NIST-curve EC key.
#pragma once

#include "pkg/secretsclient/openssl_handles.h"

namespace secretsclient {

/// The key of a PKCS #8 structure that wraps an ECPrivateKey on a named NIST
/// curve with its public point, built from the curve, scalar and point
/// without the provider decoder. Null for every other form and on any doubt;
/// the caller then takes the library's general decoder, which gives the same
/// key at a much higher cost.
EvpPkeyPtr ecKeyFromPkcs8(const PKCS8_PRIV_KEY_INFO* info);

}  // namespace secretsclient

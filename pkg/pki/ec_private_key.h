// Keys from PKCS #8: a direct reader for the usual form of a NIST-curve EC
// key, and the library's general decoder for every other form.
#pragma once

#include "pkg/pki/openssl_handles.h"

namespace pki {

/// The key of a PKCS #8 structure that wraps an ECPrivateKey on a named NIST
/// curve with its public point, built from the curve, scalar and point
/// without the provider decoder. Null for every other form and on any doubt;
/// the caller then takes the library's general decoder, which gives the same
/// key at a much higher cost (its first use costs more than a key generation).
EvpPkeyPtr EcKeyFromPkcs8(const PKCS8_PRIV_KEY_INFO* info);

/// The key of a PKCS #8 structure: EcKeyFromPkcs8, else the general decoder
/// (null, with the reason queued, when that fails too).
EvpPkeyPtr KeyFromPkcs8(const PKCS8_PRIV_KEY_INFO& info);

}  // namespace pki

// ECDSA private keys: making them, writing a key file and reading one back.
#pragma once

#include <string>
#include <string_view>

#include "internal/base/error.h"
#include "pkg/pki/openssl_handles.h"

namespace pki {

/// Makes the secure random source a Hash DRBG over SHA-256 (NIST SP 800-90A),
/// seeded from the operating system as the library's default generator is.
/// That default runs AES-256 in counter mode, and fetching the cipher costs a
/// fifth of a leaf's run; SHA-256 the signatures need anyway. Has effect only
/// before the first random bytes are drawn.
void UseSha256RandomSource();

/// A new P-256 key pair from the secure random source. Throws base::Stop
/// "Generating key: %w" when generation fails.
EvpPkeyPtr NewKey();

/// The complete text of a key file: the unencrypted PKCS #8 form of `key` as
/// one "PRIVATE KEY" PEM block (241 bytes for a P-256 key). Throws base::Stop
/// "Encoding key: %w" when the key cannot be encoded.
std::string MarshalKeyToPEM(const EVP_PKEY& key);

/// The NID of the named curve of an EC key, or NID_undef for any other key.
int CurveOf(const EVP_PKEY& key);

/// Reads the first PEM block of the file at `path`, which must be labelled
/// "PRIVATE KEY" and hold a PKCS #8 ECDSA key pair on one of the NIST curves
/// (P-224, P-256, P-384 or P-521).
base::Result<EvpPkeyPtr> ParseKeyFromFile(const std::string& path);
/// The same for the text of such a file.
base::Result<EvpPkeyPtr> ParseKeyFromPem(std::string_view pem);

}  // namespace pki

// Certificate serial numbers and reading certificate files.
#pragma once

#include <openssl/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "internal/base/error.h"

namespace pki {

/// Draws a serial number uniformly from [0, 2^63 - 1) with the secure random
/// source. Throws base::Stop "Could not generate a serial number" when the
/// random source fails.
std::uint64_t NewCertSerialNumber();

/// What a certificate that signs others gives of itself.
struct Certificate {
  std::string subject;                      // the encoded subject name, byte for byte
  std::optional<std::string> subjectKeyId;  // absent also when it is empty
  int curve = 0;          // the named curve of an EC public key (an OpenSSL NID), else 0
  std::string publicKey;  // the subjectPublicKey bits: for EC keys the encoded point
};

/// Reads the first PEM block of the file at `path`, which must be labelled
/// "CERTIFICATE" and hold one X.509 certificate in DER, as strictly as
/// OpenSSL's certificate parser reads it; a public key that spells out its
/// curve's parameters is refused as well.
base::Result<Certificate> ParseCertFromFile(const std::string& path);
/// The same for the text of such a file.
base::Result<Certificate> ParseCertFromPem(std::string_view pem);

/// Whether `key`, an EC key, is the public key of `certificate`.
bool HasPublicKeyOf(const Certificate& certificate, const EVP_PKEY& key);

}  // namespace pki

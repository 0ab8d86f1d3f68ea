// Reading certloom's files back with OpenSSL in the end-to-end tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "pkg/pki/openssl_handles.h"

namespace certloomtest {

/// The certificate of a PEM file (nullptr when it does not parse).
pki::X509Ptr LoadCert(const std::filesystem::path& path);

/// Verifies the leaf certificate of `leafFile` against the one trusted CA of
/// `caFile`, for `purpose` (an X509_PURPOSE_* value, 0 for none) and with the
/// strict checks of X.509 when `strict`: "" when it verifies, else the reason.
std::string Verify(const std::filesystem::path& caFile, const std::filesystem::path& leafFile,
                   int purpose = 0, bool strict = false);

std::string Hex(std::string_view bytes);

/// The parts of a certificate that the profiles fix, as hex DER or text.
struct Fields {
  long version = -1;
  std::string tbsSignatureAlgorithm;    // hex DER of the AlgorithmIdentifier
  std::string outerSignatureAlgorithm;  // hex DER
  std::string serial;                   // hex DER of the INTEGER
  std::string subject;                  // hex DER of the Name
  std::string issuer;
  std::string notBefore;  // e.g. "UTCTime 380301100000Z"
  std::string notAfter;
  std::string publicKeyInfoPrefix;      // hex DER of the SubjectPublicKeyInfo without the point
  std::string publicPoint;              // hex of the 65-byte point
  std::vector<std::string> extensions;  // "<short name>[!] <hex of extnValue>", "!" when critical
};
Fields Inspect(X509* cert);

/// SHA-256 of `bytes`, in hex.
std::string Sha256Hex(std::string_view bytes);

}  // namespace certloomtest

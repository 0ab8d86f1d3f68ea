// Building and signing the three certificate profiles with OpenSSL's X.509 builder.
#pragma once

#include <openssl/types.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "internal/base/error.h"
#include "internal/clis/certloom/ip_address.h"
#include "pkg/pki/cert.h"

namespace certloom {

enum class Role { CA, Client, Server };

struct CertificateProfile {
  Role role = Role::CA;
  std::string commonName;
  std::uint64_t serial = 0;
  std::time_t notBefore = 0;
  std::time_t notAfter = 0;
  std::vector<std::string> dnsNames;  // server leaves only
  std::vector<IpAddress> ips;         // server leaves only
};

/// The DER of the certificate for `profile`, holding `publicKey` and signed
/// with `signingKey`. `parent` is the issuing certificate of a leaf (its
/// subject becomes the issuer, its subject key identifier the authority key
/// identifier, and its public key must match `signingKey`); a CA has none.
base::Result<std::string> buildCertificate(const CertificateProfile& profile,
                                           const pki::Certificate* parent, EVP_PKEY& publicKey,
                                           EVP_PKEY& signingKey);

}  // namespace certloom

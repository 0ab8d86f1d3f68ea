// Keys and certificates made on the spot for the transport tests.
#pragma once

#include <string>
#include <vector>

#include "pkg/secretsclient/openssl_handles.h"

namespace secretsclient::testing {

// p256Explicit: a P-256 key that spells out the curve's parameters.
enum class KeyKind { p256, p256Explicit, p384, rsa2048, ed25519, ed448, x25519 };

EvpPkeyPtr newKey(KeyKind kind = KeyKind::p256);

struct Identity {
  EvpPkeyPtr key;
  X509Ptr cert;
  std::string certPem() const;
  std::string keyPem() const;        // PKCS #8 "PRIVATE KEY"
  std::string legacyKeyPem() const;  // "EC PRIVATE KEY", "RSA PRIVATE KEY"
};

struct CertProfile {
  std::string commonName = "test";
  std::vector<std::string> dnsNames;
  std::vector<std::string> ipAddresses;
  bool isCa = false;
  KeyKind keyKind = KeyKind::p256;
};

/// Signed by `issuer`, or self-signed when `issuer` is null.
Identity makeIdentity(const CertProfile& profile, const Identity* issuer = nullptr);

Identity makeCa(const std::string& name);

/// A server certificate for 127.0.0.1 and localhost.
Identity makeServer(const Identity& ca);

Identity makeClient(const Identity& ca);

std::string pemOf(X509* cert);

}  // namespace secretsclient::testing

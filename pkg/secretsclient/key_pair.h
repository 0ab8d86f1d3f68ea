// The client's key pair and the CA pool, read from PEM files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"
#include "pkg/secretsclient/openssl_handles.h"

namespace secretsclient {

struct ClientKeyPair {
  X509Ptr certificate;         // the first block of the certificate file
  std::vector<X509Ptr> chain;  // the blocks after it, sent as they are
  EvpPkeyPtr privateKey;
};

/// Reads both files and checks that the key belongs to the first certificate.
base::Result<ClientKeyPair> loadClientKeyPair(const std::string& certFile,
                                              const std::string& keyFile);

/// The same from the two texts.
base::Result<ClientKeyPair> parseClientKeyPair(std::string_view certPem, std::string_view keyPem);

/// Reads the CA file: every "CERTIFICATE" block without header lines that
/// parses joins the pool; there must be at least one.
base::Result<X509StorePtr> loadCaPool(const std::string& caFile);

}  // namespace secretsclient

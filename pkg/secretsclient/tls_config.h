// The TLS side of every connection: the client context built from the CA
// pool and the key pair, and the per-connection server name and host check.
#pragma once

#include <string>
#include <string_view>

#include "internal/base/error.h"
#include "pkg/secretsclient/key_pair.h"
#include "pkg/secretsclient/openssl_handles.h"
#include "pkg/secretsclient/tls_failure.h"

namespace secretsclient {

/// TLS 1.2 to 1.3, no ALPN, no resumption, verification against `pool` only.
/// `files` are named in failure messages.
base::Result<SslCtxPtr> makeClientContext(X509StorePtr pool, ClientKeyPair pair, TlsFiles files);

/// Sets the server name indication (names only) and the host that the
/// server's certificate must name, and starts the connection's notes.
base::Result<void> prepareConnection(SSL* ssl, const std::string& host, bool hostIsIp);

/// Whether a subjectAltName DNS entry of `cert` names `host`: compared
/// without regard to case, a "*" first label standing for exactly one label.
bool certificateNamesHost(X509* cert, std::string_view host);

}  // namespace secretsclient

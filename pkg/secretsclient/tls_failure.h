// Why a TLS connection failed, in words a user can act on: the certificate
// at fault (subject, issuer, validity where it matters), the file it came
// from, and the cause. The context keeps the names of the files; each
// connection keeps notes of what its handshake showed, taken by the
// context's callbacks as it happens.
#pragma once

#include <openssl/ssl.h>

#include <optional>
#include <string>

namespace secretsclient {

/// The files that the context's certificates came from.
struct TlsFiles {
  std::string caFile;
  std::string certFile;
};

/// Keeps `files` with `ctx` and notes the alerts that its connections receive.
void watchHandshakes(SSL_CTX* ctx, TlsFiles files);

/// Starts the notes of a connection to `host`, before its handshake.
void startHandshakeNotes(SSL* ssl, const std::string& host, bool hostIsIp);

/// Notes the verifier's first objection to the server's chain.
void noteVerifyFailure(SSL* ssl, X509_STORE_CTX* store);

/// Notes that the server asked for a client certificate, and whether the
/// client's goes out.
void noteCertificateRequest(SSL* ssl, bool sent);

/// Why the handshake failed: the verifier's objection when it had one, the
/// server's refusal of the client certificate, or the TLS library's reason.
std::string handshakeFailure(SSL* ssl, const std::string& libraryReason);

/// Why the server ended a connection whose handshake had passed, when it did
/// so with an alert about the client certificate (TLS 1.3 sends it after the
/// handshake), or closed it after refusing to take none.
std::optional<std::string> refusalAfterHandshake(SSL* ssl);

}  // namespace secretsclient

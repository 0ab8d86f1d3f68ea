#include "pkg/secretsclient/tls_config.h"

#include <openssl/x509v3.h>

#include <vector>

#include "internal/base/ascii.h"

namespace secretsclient {
namespace {

std::vector<std::string_view> labels(std::string_view name) {
  std::vector<std::string_view> parts;
  for (;;) {
    auto dot = name.find('.');
    parts.push_back(name.substr(0, dot));
    if (dot == std::string_view::npos) return parts;
    name.remove_prefix(dot + 1);
  }
}

bool patternNamesHost(std::string_view pattern, std::string_view host) {
  auto patternLabels = labels(pattern);
  auto hostLabels = labels(host);
  if (patternLabels.size() != hostLabels.size()) return false;
  for (std::size_t i = 0; i < hostLabels.size(); ++i) {
    if (hostLabels[i].empty()) return false;
    if (i == 0 && patternLabels[i] == "*") continue;
    if (patternLabels[i] != hostLabels[i]) return false;
  }
  return true;
}

// OpenSSL's host check refuses a wildcard with fewer than two labels after
// it ("*.localhost"), which the matching rule accepts; such a mismatch gets
// a second look here. A failure that stands is noted for the message.
int verifyCallback(int preverified, X509_STORE_CTX* store) {
  if (preverified) return 1;
  auto* ssl =
      static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  const bool hostMismatch = X509_STORE_CTX_get_error(store) == X509_V_ERR_HOSTNAME_MISMATCH;
  const char* host =
      ssl && hostMismatch ? X509_VERIFY_PARAM_get0_host(SSL_get0_param(ssl), 0) : nullptr;
  X509* leaf = X509_STORE_CTX_get0_cert(store);
  if (host && leaf && certificateNamesHost(leaf, host)) {
    X509_STORE_CTX_set_error(store, X509_V_OK);
    return 1;
  }
  if (ssl) noteVerifyFailure(ssl, store);
  return 0;
}

bool issuedByOneOf(X509* cert, const STACK_OF(X509_NAME) * names) {
  for (int i = 0; i < sk_X509_NAME_num(names); ++i) {
    if (X509_NAME_cmp(X509_get_issuer_name(cert), sk_X509_NAME_value(names, i)) == 0) return true;
  }
  return false;
}

// When the server names the authorities it accepts, the certificate goes out
// only if some certificate of the chain was issued by one of them. (Whether
// the key can sign with one of the server's algorithms OpenSSL checks itself.)
int certificateCallback(SSL* ssl, void*) {
  // On a client this is the list that the server sent.
  const STACK_OF(X509_NAME)* names = SSL_get_client_CA_list(ssl);
  X509* leaf = SSL_get_certificate(ssl);
  bool send = leaf != nullptr;
  if (send && names && sk_X509_NAME_num(names) > 0 && !issuedByOneOf(leaf, names)) {
    STACK_OF(X509)* chain = nullptr;
    SSL_get0_chain_certs(ssl, &chain);
    send = false;
    for (int i = 0; chain && i < sk_X509_num(chain) && !send; ++i) {
      send = issuedByOneOf(sk_X509_value(chain, i), names);
    }
  }
  noteCertificateRequest(ssl, send);
  if (!send) SSL_certs_clear(ssl);
  return 1;
}

base::Result<void> useKeyPair(SSL_CTX* ctx, ClientKeyPair& pair) {
  if (SSL_CTX_use_certificate(ctx, pair.certificate.get()) != 1 ||
      SSL_CTX_use_PrivateKey(ctx, pair.privateKey.get()) != 1) {
    return base::Fail("could not load client cert/key: tls: the TLS layer refused the key pair");
  }
  for (auto& cert : pair.chain) {
    if (SSL_CTX_add1_chain_cert(ctx, cert.get()) != 1) {
      return base::Fail("could not load client cert/key: tls: the TLS layer refused the chain");
    }
  }
  return {};
}

}  // namespace

bool certificateNamesHost(X509* cert, std::string_view host) {
  std::string wanted = base::AsciiLower(host);
  if (wanted.ends_with('.')) wanted.pop_back();
  auto* names =
      static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
  if (!names) return false;
  bool found = false;
  for (int i = 0; i < sk_GENERAL_NAME_num(names) && !found; ++i) {
    const GENERAL_NAME* name = sk_GENERAL_NAME_value(names, i);
    if (name->type != GEN_DNS) continue;
    const ASN1_IA5STRING* dns = name->d.dNSName;
    std::string_view pattern(reinterpret_cast<const char*>(dns->data),
                             static_cast<std::size_t>(dns->length));
    found = patternNamesHost(base::AsciiLower(pattern), wanted);
  }
  GENERAL_NAMES_free(names);
  return found;
}

base::Result<SslCtxPtr> makeClientContext(X509StorePtr pool, ClientKeyPair pair, TlsFiles files) {
  SslCtxPtr ctx(SSL_CTX_new(TLS_client_method()));
  if (!ctx) return base::Fail("tls: could not create the TLS context");
  // The system's OpenSSL configuration sets no floor, so it is set here.
  SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION);
  SSL_CTX_set_max_proto_version(ctx.get(), TLS1_3_VERSION);
  // Every connection makes a full handshake. A peer that closes without
  // close_notify leaves a truncated stream (the TLS layer says so whatever
  // OpenSSL's options), so a body that only the close ends is never taken
  // whole when it may have been cut.
  SSL_CTX_set_options(ctx.get(), SSL_OP_NO_TICKET);
  SSL_CTX_set_session_cache_mode(ctx.get(), SSL_SESS_CACHE_OFF);
  // Only the CA pool is trusted, and any certificate in it is an anchor.
  SSL_CTX_set_cert_store(ctx.get(), pool.release());
  X509_VERIFY_PARAM* param = SSL_CTX_get0_param(ctx.get());
  X509_VERIFY_PARAM_set_flags(param, X509_V_FLAG_PARTIAL_CHAIN);
  X509_VERIFY_PARAM_set_hostflags(
      param, X509_CHECK_FLAG_NEVER_CHECK_SUBJECT | X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, verifyCallback);
  // The chain is sent as the certificate file gives it, never completed from the pool.
  SSL_CTX_set_mode(ctx.get(), SSL_MODE_NO_AUTO_CHAIN);
  RETURN_IF_ERROR(useKeyPair(ctx.get(), pair));
  SSL_CTX_set_cert_cb(ctx.get(), certificateCallback, nullptr);
  watchHandshakes(ctx.get(), std::move(files));
  return ctx;
}

base::Result<void> prepareConnection(SSL* ssl, const std::string& host, bool hostIsIp) {
  startHandshakeNotes(ssl, host, hostIsIp);
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
  if (hostIsIp) {
    if (X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) != 1) {
      return base::Fail("tls: invalid IP address " + host);
    }
    return {};
  }
  if (X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size()) != 1 ||
      SSL_set_tlsext_host_name(ssl, host.c_str()) != 1) {
    return base::Fail("tls: invalid server name " + host);
  }
  return {};
}

}  // namespace secretsclient

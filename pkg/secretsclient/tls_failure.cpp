/*
 * Turns a failed TLS handshake into a message that names the certificates, files and hosts
 * involved. Facts are gathered while the handshake runs, in a HandshakeNotes object attached to
 * the SSL, and are put into words afterwards. The calls have an order: watchHandshakes once on the
 * context, startHandshakeNotes on each connection before its handshake, then the note functions
 * from the OpenSSL callbacks, and at the end handshakeFailure or refusalAfterHandshake. Without
 * notes on the SSL the note functions do nothing and the message falls back to OpenSSL's own text.
 */
#include "pkg/secretsclient/tls_failure.h"

#include <openssl/x509v3.h>

#include <ctime>
#include <memory>
#include <vector>

#include "pkg/secretsclient/certificate_text.h"
#include "pkg/secretsclient/openssl_handles.h"

namespace secretsclient {
namespace {

using X509StackPtr = pki::X509StackPtr;

// A server may name many authorities, and a CA file hold many certificates;
// a message names a few.
constexpr std::size_t kNamedCertificates = 5;

// One per SSL, owned by its ex data slot. A verifyError of X509_V_OK means that no objection has
// been noted yet, and certificateSent has a meaning once certificateRequested is true.
struct HandshakeNotes {
  std::string host;
  bool hostIsIp = false;
  // The verifier's first objection: its code, the depth of the certificate
  // it objected to, and the chain as far as the verifier had built it.
  int verifyError = X509_V_OK;
  // Depth 0 is the server's own certificate; each step up is the issuer of the one below.
  int verifyDepth = 0;
  X509StackPtr chain;
  // The server's certificate request, and whether the certificate went out.
  bool certificateRequested = false;
  std::vector<std::string> acceptedAuthorities;  // quoted names
  std::size_t unnamedAuthorities = 0;            // beyond those
  bool certificateSent = false;
  // The description of the first fatal alert that the server sent.
  std::optional<int> alert;
};

// The per-object data live as long as the OpenSSL objects; these free them.
template <class T>
void freeOwned(void*, void* data, CRYPTO_EX_DATA*, int, long, void*) {
  // OpenSSL also calls this for objects whose slot was never filled; the pointer is then null and
  // deleting it does nothing.
  std::unique_ptr<T> owned(static_cast<T*>(data));
}

// The static local registers the slot once per process, on first use and safely across threads.
// Registering on each call would give a new index every time, and notes stored under one would not
// be found under the next.
int notesIndex() {
  static const int index =
      SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, freeOwned<HandshakeNotes>);
  return index;
}

int filesIndex() {
  static const int index =
      SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, freeOwned<TlsFiles>);
  return index;
}

// A path as the configuration gave it, in single quotes as keyvane's other
// messages about its files have it; a Windows path keeps its backslashes.
std::string quotedPath(const std::string& path) { return "'" + path + "'"; }

// Null until startHandshakeNotes has run on this SSL, so callers check it.
HandshakeNotes* notesOf(const SSL* ssl) {
  return static_cast<HandshakeNotes*>(SSL_get_ex_data(ssl, notesIndex()));
}

// The files hang on the context and are shared by its connections. The static empty value lets a
// reference be returned even for a context that watchHandshakes never saw.
const TlsFiles& filesOf(const SSL* ssl) {
  static const TlsFiles none;
  auto* files =
      static_cast<const TlsFiles*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), filesIndex()));
  return files ? *files : none;
}

void noteAlert(const SSL* ssl, int where, int value) {
  if ((where & SSL_CB_READ_ALERT) == 0 || (value >> 8) != SSL3_AL_FATAL) return;
  HandshakeNotes* notes = notesOf(ssl);
  // OpenSSL packs an alert as level times 256 plus description: 0x0230 is level 2, fatal, and
  // description 48, unknown_ca, so 48 is kept. A later alert does not replace the first.
  if (notes && !notes->alert) notes->alert = value & 0xff;
}

// The server's chain as the verifier saw it, and the CA file to name.
class ServerChain {
 public:
  // Borrows the notes and the context's certificate store, so it must not outlive the SSL;
  // verifyFailure keeps it as a local.
  ServerChain(SSL* ssl, const HandshakeNotes& notes)
      : notes_(notes),
        pool_(SSL_CTX_get_cert_store(SSL_get_SSL_CTX(ssl))),
        caFile_(quotedPath(filesOf(ssl).caFile)) {}

  int size() const { return notes_.chain ? sk_X509_num(notes_.chain.get()) : 0; }
  X509* at(int depth) const {
    return depth >= 0 && depth < size() ? sk_X509_value(notes_.chain.get(), depth) : nullptr;
  }

  // How the certificate at `depth` is named.
  std::string who(int depth) const {
    // The depth must hold a certificate. Above depth 0 the pool is asked first, so a CA
    // certificate that the server sent and the CA file also holds is described as coming from the
    // CA file.
    X509* cert = at(depth);
    if (depth == 0) return "the server's certificate " + subjectAndIssuer(cert);
    if (inPool(cert)) {
      return "the certificate " + quotedName(X509_get_subject_name(cert)) + " from the CA file " +
             caFile_;
    }
    return "the certificate " + subjectAndIssuer(cert) + " that the server sent";
  }

  // "the CA file 'ca.crt', which holds "CN=a" and "CN=b" (not a CA certificate)".
  std::string poolContents() const {
    std::vector<X509*> certs = poolCertificates();
    std::vector<std::string> names;
    for (std::size_t i = 0; i < certs.size() && i < kNamedCertificates; ++i) {
      names.push_back(quotedName(X509_get_subject_name(certs[i])) +
                      (X509_check_ca(certs[i]) == 0 ? " (not a CA certificate)" : ""));
    }
    // With eight certificates in the pool, five are named and the list ends in "3 more".
    if (certs.size() > kNamedCertificates) {
      names.push_back(std::to_string(certs.size() - kNamedCertificates) + " more");
    }
    return "the CA file " + caFile_ + ", which holds " + spokenList(names);
  }

  // A certificate of the pool that bears `name`.
  X509* poolCertificateNamed(const X509_NAME* name) const {
    // Compares names alone, not keys; unknownAuthority relies on that to find a CA that shares the
    // name but is a different one.
    for (X509* cert : poolCertificates()) {
      if (X509_NAME_cmp(X509_get_subject_name(cert), name) == 0) return cert;
    }
    return nullptr;
  }

  // Compares whole certificates, so one with the same name but another key does not count as held.
  bool inPool(X509* cert) const {
    for (X509* held : poolCertificates()) {
      if (X509_cmp(held, cert) == 0) return true;
    }
    return false;
  }

 private:
  std::vector<X509*> poolCertificates() const {
    std::vector<X509*> certs;
    STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(pool_);
    for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i) {
      // A store can also hold revocation lists, for which this yields null. The pointers are
      // borrowed from the store and must not be freed.
      if (X509* cert = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i))) {
        certs.push_back(cert);
      }
    }
    return certs;
  }

  const HandshakeNotes& notes_;
  X509_STORE* pool_;
  std::string caFile_;
};

// The chain ends at a certificate whose issuer is not in the CA file.
std::string unknownAuthority(const ServerChain& chain) {
  X509* leaf = chain.at(0);
  X509* top = chain.at(chain.size() - 1);
  std::string text = "the server's certificate " + subjectAndIssuer(leaf);
  // The pointers are equal when the chain holds a single certificate, and then the message speaks
  // of the leaf alone: a self-signed one would itself have to be in the CA file, any other needs
  // its signer there.
  if (top != leaf) {
    text += " does not lead to a CA in " + chain.poolContents() +
            "; the chain that the server sent ends at " + subjectAndIssuer(top);
  } else if (selfSigned(leaf)) {
    text += " is not in " + chain.poolContents();
  } else {
    text += " is not signed by a CA in " + chain.poolContents();
  }
  // The names agree but the keys do not: one of the two CAs was made anew.
  const X509_NAME* serverCa = X509_get_issuer_name(top);
  if (chain.poolCertificateNamed(serverCa)) {
    text += "; the CA file's " + quotedName(serverCa) +
            " bears the name of the server's CA but has another key, so it is another CA";
  }
  return text;
}

std::string hostMismatch(const ServerChain& chain, const HandshakeNotes& notes) {
  X509* leaf = chain.at(0);
  std::string text = chain.who(0) + " is not for " +
                     (notes.hostIsIp ? "the IP address " : "the host name ") + notes.host + ": ";
  std::vector<std::string> names = hostNames(leaf);
  if (names.empty()) {
    return text + "it names no DNS name or IP address (its common name does not count)";
  }
  std::string list;
  bool namedAsDns = false;
  for (const std::string& name : names) {
    list += (list.empty() ? "" : ", ") + name;
    namedAsDns = namedAsDns || (notes.hostIsIp && name == "DNS:" + notes.host);
  }
  text += "it names only " + list;
  if (namedAsDns) text += " (an IP address counts only as an IP entry, not as a DNS entry)";
  return text;
}

// The certificate at `depth` may not vouch for the one below it.
std::string cannotSign(const ServerChain& chain, int depth, std::string_view why) {
  // Needs a depth of at least 1, since the certificate at depth - 1 is read; callers test for
  // that.
  std::string below = depth == 1 ? "the server's certificate " : "the certificate ";
  return chain.who(depth) + " " + std::string(why) + ", so it cannot vouch for " + below +
         quotedName(X509_get_subject_name(chain.at(depth - 1)));
}

std::string verifyFailure(SSL* ssl, const HandshakeNotes& notes) {
  ServerChain chain(ssl, notes);
  const int depth = notes.verifyDepth;
  X509* cert = chain.at(depth);
  const char* library = X509_verify_cert_error_string(notes.verifyError);
  // With no chain, or a depth outside it, OpenSSL's text is all there is. Past this point the
  // chain has at least one certificate, so the helpers may use at(0) and at(depth) without
  // checking.
  if (!cert) return library;
  switch (notes.verifyError) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_CERT_UNTRUSTED:
      return unknownAuthority(chain);
    case X509_V_ERR_CERT_HAS_EXPIRED:
      return chain.who(depth) + " has expired: " + validityAgainstClock(cert);
    case X509_V_ERR_CERT_NOT_YET_VALID:
      return chain.who(depth) + " is not valid yet: " + validityAgainstClock(cert);
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
      return hostMismatch(chain, notes);
    case X509_V_ERR_INVALID_PURPOSE:
      if (auto usages = extendedKeyUsages(cert); !usages.empty()) {
        return chain.who(depth) + " may not be used by a TLS server: its extended key usage " +
               "allows only " + spokenList(usages);
      }
      break;
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
      // The signature at depth 0 is checked with the key at depth 1, and so on up. When the chain
      // ends here there is no signer to name, and the general message below serves.
      if (chain.at(depth + 1)) {
        return "the signature on " + chain.who(depth) + " does not verify with the key of " +
               chain.who(depth + 1) +
               ": another key of that name signed it, or the certificate was altered";
      }
      break;
    case X509_V_ERR_INVALID_CA:
      if (depth > 0) {
        return cannotSign(chain, depth,
                          "is not a CA certificate (its basic constraints do not make it one)");
      }
      break;
    case X509_V_ERR_KEYUSAGE_NO_CERTSIGN:
      if (depth > 0) {
        return cannotSign(chain, depth, "has a key usage without certificate signing");
      }
      break;
    default:
      break;
  }
  // Reached by unlisted errors and by cases above that lacked the details for a fuller sentence.
  return chain.who(depth) + ": " + library;
}

// Read from the context and not from the SSL, because the certificate callback clears the SSL's
// certificates when it decides to send none, and notSent still has to name the one held back.
// makeClientContext fails without a certificate, so its contexts have one.
X509* clientCertificate(SSL* ssl) { return SSL_CTX_get0_certificate(SSL_get_SSL_CTX(ssl)); }

std::string acceptedAuthorities(const HandshakeNotes& notes) {
  std::vector<std::string> names = notes.acceptedAuthorities;
  if (notes.unnamedAuthorities > 0) {
    names.push_back(std::to_string(notes.unnamedAuthorities) + " more");
  }
  return spokenList(names, "or");
}

// The server asked for a certificate issued by a CA that it named, and the
// client's is issued by another.
std::string notSent(SSL* ssl, const HandshakeNotes& notes) {
  X509* cert = clientCertificate(ssl);
  return "tls: no client certificate was sent: the server accepts only certificates issued by " +
         acceptedAuthorities(notes) + ", and the client certificate " +
         quotedName(X509_get_subject_name(cert)) + " from " + quotedPath(filesOf(ssl).certFile) +
         " is issued by " + quotedName(X509_get_issuer_name(cert));
}

// The alert reports the server's judgement; this compares it with the local clock. If the
// certificate is current here, the two clocks disagree and the message says so.
std::string expiryRefused(X509* cert) {
  switch (validityAt(cert, std::time(nullptr))) {
    case Validity::expired:
      return "it has expired: " + validityAgainstClock(cert);
    case Validity::notYetValid:
      return "it is not valid yet: " + validityAgainstClock(cert);
    case Validity::current:
      break;
  }
  return "the server's clock puts it outside its validity, though " + validityAgainstClock(cert);
}

// Returns nothing for an alert that does not speak of a certificate, so that the caller can report
// the failure in another way.
std::optional<std::string> refusalReason(int alert, X509* cert, const HandshakeNotes& notes) {
  switch (alert) {
    case SSL_AD_CERTIFICATE_EXPIRED:
      return expiryRefused(cert);
    case SSL_AD_UNKNOWN_CA: {
      std::string issuer = quotedName(X509_get_issuer_name(cert));
      // Both sides are text made by quotedName, so equal names compare equal. The server listed
      // this issuer and still does not know it, hence the different key. Authorities counted in
      // unnamedAuthorities are not compared.
      for (const std::string& accepted : notes.acceptedAuthorities) {
        if (accepted == issuer) {
          return "the server does not know the CA that signed it: the server's CA " + issuer +
                 " bears the same name but has another key";
        }
      }
      return "the server does not know the CA " + issuer + " that issued it";
    }
    case SSL_AD_UNSUPPORTED_CERTIFICATE:
      if (auto usages = extendedKeyUsages(cert); !usages.empty()) {
        return "it may not be used by a TLS client: its extended key usage allows only " +
               spokenList(usages);
      }
      return "the server does not support it (unsupported certificate)";
    case SSL_AD_BAD_CERTIFICATE:
      return "the server takes it for a bad certificate";
    case SSL_AD_CERTIFICATE_REVOKED:
      return "the server says that it has been revoked";
    case SSL_AD_CERTIFICATE_UNKNOWN:
      return "the server could not make use of it (certificate unknown)";
    case SSL_AD_ACCESS_DENIED:
      return "the server denies it access";
    case SSL_AD_DECRYPT_ERROR:
      return "the server could not verify its signature or a signature made with its key";
    default:
      return std::nullopt;
  }
}

// A refusal that concerns the client certificate, from the notes.
std::optional<std::string> clientCertificateRefusal(SSL* ssl, const HandshakeNotes& notes) {
  if (!notes.certificateRequested || !notes.alert) return std::nullopt;
  // When nothing was sent, the alert's description is not consulted: the missing certificate is
  // given as the cause.
  if (!notes.certificateSent) return notSent(ssl, notes);
  X509* cert = clientCertificate(ssl);
  auto reason = refusalReason(*notes.alert, cert, notes);
  if (!reason) return std::nullopt;
  return "tls: the server refused the client certificate " + subjectAndIssuer(cert) + " from " +
         quotedPath(filesOf(ssl).certFile) + ": " + *reason;
}

}  // namespace

void watchHandshakes(SSL_CTX* ctx, TlsFiles files) {
  // The context takes ownership and freeOwned deletes the files with it. Call this once per
  // context, since setting the slot again does not free the earlier value.
  SSL_CTX_set_ex_data(ctx, filesIndex(), std::make_unique<TlsFiles>(std::move(files)).release());
  SSL_CTX_set_info_callback(ctx, noteAlert);
}

void startHandshakeNotes(SSL* ssl, const std::string& host, bool hostIsIp) {
  auto notes = std::make_unique<HandshakeNotes>();
  notes->host = host;
  notes->hostIsIp = hostIsIp;
  // Setting the slot does not free what it held, so earlier notes are taken over here and deleted
  // on return. A second call thus starts with empty notes.
  std::unique_ptr<HandshakeNotes> previous(notesOf(ssl));
  SSL_set_ex_data(ssl, notesIndex(), notes.release());
}

void noteVerifyFailure(SSL* ssl, X509_STORE_CTX* store) {
  HandshakeNotes* notes = notesOf(ssl);
  // The first objection stays; later ones are ignored.
  if (!notes || notes->verifyError != X509_V_OK) return;
  notes->verifyError = X509_STORE_CTX_get_error(store);
  notes->verifyDepth = X509_STORE_CTX_get_error_depth(store);
  // get1 takes references of its own, so the chain outlives the store context, which is gone when
  // the message is written.
  notes->chain.reset(X509_STORE_CTX_get1_chain(store));
}

void noteCertificateRequest(SSL* ssl, bool sent) {
  HandshakeNotes* notes = notesOf(ssl);
  if (!notes) return;
  notes->certificateRequested = true;
  notes->certificateSent = sent;
  // A repeated request replaces the earlier list instead of adding to it. The names are kept as
  // text, so they do not depend on OpenSSL's list.
  notes->acceptedAuthorities.clear();
  // On a client this is the list that the server sent.
  const STACK_OF(X509_NAME)* names = SSL_get_client_CA_list(ssl);
  const auto count = static_cast<std::size_t>(names ? sk_X509_NAME_num(names) : 0);
  for (std::size_t i = 0; i < count && i < kNamedCertificates; ++i) {
    notes->acceptedAuthorities.push_back(
        quotedName(sk_X509_NAME_value(names, static_cast<int>(i))));
  }
  // Seven authorities give five names and a count of 2; a missing or empty list gives no names and
  // 0.
  notes->unnamedAuthorities = count > kNamedCertificates ? count - kNamedCertificates : 0;
}

std::string handshakeFailure(SSL* ssl, const std::string& libraryReason) {
  const std::string verifyPrefix = "tls: failed to verify certificate: ";
  if (const HandshakeNotes* notes = notesOf(ssl)) {
    // The client's own objection comes first, since it ended the handshake whatever alert was
    // noted. A refused client certificate comes next, and OpenSSL's verify result and reason are
    // the fallbacks.
    if (notes->verifyError != X509_V_OK) return verifyPrefix + verifyFailure(ssl, *notes);
    if (auto refusal = clientCertificateRefusal(ssl, *notes)) return *refusal;
  }
  if (long result = SSL_get_verify_result(ssl); result != X509_V_OK) {
    return verifyPrefix + X509_verify_cert_error_string(result);
  }
  return "tls: handshake failed: " + libraryReason;
}

// In TLS 1.3 the client can finish its handshake before the server has judged the client
// certificate, so the refusal may surface at a later read or write. An empty result means that the
// notes do not blame the client certificate.
std::optional<std::string> refusalAfterHandshake(SSL* ssl) {
  const HandshakeNotes* notes = notesOf(ssl);
  if (!notes) return std::nullopt;
  return clientCertificateRefusal(ssl, *notes);
}

}  // namespace secretsclient

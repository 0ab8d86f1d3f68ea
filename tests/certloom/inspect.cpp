/*
 * Turns certificate files into strings that a test can compare directly. LoadCert parses a file
 * into an owned certificate; Inspect takes such a certificate apart, re-encoding most parts to DER
 * and then hex, while Verify loads its two files itself and asks OpenSSL for a verdict. Failures
 * come back as values (nullptr or a text) and not as test assertions, so callers check the result
 * of LoadCert before handing it to Inspect.
 */
#include "tests/certloom/inspect.h"

#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include "internal/base/ascii.h"
#include "tests/support/process.h"

namespace certloomtest {
namespace {

template <class T, class F>
std::string der(const T* value, F encode) {
  // With `out` null the i2d function allocates the buffer itself, which is why it is freed here
  // with OPENSSL_free once copied.
  unsigned char* out = nullptr;
  int length = encode(value, &out);
  if (length <= 0) return "";
  std::string bytes(reinterpret_cast<char*>(out), static_cast<std::size_t>(length));
  OPENSSL_free(out);
  return Hex(bytes);
}

std::string asn1Bytes(const ASN1_STRING* s) {
  return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)),
                     static_cast<std::size_t>(ASN1_STRING_length(s)));
}

std::string timeText(const ASN1_TIME* t) {
  // The label keeps the two encodings of one moment apart; "UTCTime " is 8 characters, an offset
  // the profile tests cut at.
  std::string type = ASN1_STRING_type(t) == V_ASN1_UTCTIME ? "UTCTime " : "GeneralizedTime ";
  return type + asn1Bytes(t);
}

}  // namespace

pki::X509Ptr LoadCert(const std::filesystem::path& path) {
  std::string pem = testsupport::ReadFile(path);
  // The BIO reads `pem` in place, so the string has to outlive it.
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  pki::X509Ptr cert(PEM_read_bio_X509(bio, nullptr, nullptr, nullptr));
  BIO_free(bio);
  return cert;
}

std::string Verify(const std::filesystem::path& caFile, const std::filesystem::path& leafFile,
                   int purpose, bool strict) {
  pki::X509Ptr ca = LoadCert(caFile), leaf = LoadCert(leafFile);
  if (!ca || !leaf) return "unreadable certificate";
  X509_STORE* store = X509_STORE_new();
  // The store takes its own reference, so `ca` still releases its own.
  X509_STORE_add_cert(store, ca.get());
  X509_STORE_CTX* context = X509_STORE_CTX_new();
  X509_STORE_CTX_init(context, store, leaf.get(), nullptr);
  if (purpose != 0) X509_STORE_CTX_set_purpose(context, purpose);
  if (strict) X509_STORE_CTX_set_flags(context, X509_V_FLAG_X509_STRICT);
  std::string result;
  if (X509_verify_cert(context) != 1) {
    result = X509_verify_cert_error_string(X509_STORE_CTX_get_error(context));
  }
  X509_STORE_CTX_free(context);
  X509_STORE_free(store);
  return result;
}

std::string Hex(std::string_view bytes) { return base::HexEncode(bytes); }

std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[32];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  return Hex(std::string_view(reinterpret_cast<char*>(digest), length));
}

Fields Inspect(X509* cert) {
  Fields f;
  f.version = X509_get_version(cert);
  f.tbsSignatureAlgorithm = der(X509_get0_tbs_sigalg(cert), i2d_X509_ALGOR);
  const X509_ALGOR* outer = nullptr;
  X509_get0_signature(nullptr, &outer, cert);
  f.outerSignatureAlgorithm = der(outer, i2d_X509_ALGOR);
  f.serial = der(X509_get0_serialNumber(cert), i2d_ASN1_INTEGER);
  f.subject = der(X509_get_subject_name(cert), i2d_X509_NAME);
  f.issuer = der(X509_get_issuer_name(cert), i2d_X509_NAME);
  f.notBefore = timeText(X509_get0_notBefore(cert));
  f.notAfter = timeText(X509_get0_notAfter(cert));
  std::string spki = der(X509_get_X509_PUBKEY(cert), i2d_X509_PUBKEY);
  // A P-256 point is 65 bytes, 130 hex digits: of the 182 digits of such a key info, 52 are
  // prefix. On a larger curve the cut falls inside the point.
  f.publicKeyInfoPrefix = spki.substr(0, spki.size() - 130);
  f.publicPoint = spki.substr(spki.size() - 130);
  for (int i = 0; i < X509_get_ext_count(cert); ++i) {
    X509_EXTENSION* ext = X509_get_ext(cert, i);
    std::string name = OBJ_nid2sn(OBJ_obj2nid(X509_EXTENSION_get_object(ext)));
    if (X509_EXTENSION_get_critical(ext)) name += "!";
    f.extensions.push_back(name + " " + Hex(asn1Bytes(X509_EXTENSION_get_data(ext))));
  }
  return f;
}

}  // namespace certloomtest

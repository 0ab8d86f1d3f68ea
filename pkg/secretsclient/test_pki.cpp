#include "pkg/secretsclient/test_pki.h"

#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <stdexcept>

namespace secretsclient::testing {
namespace {

std::string drain(BIO* bio) {
  char* data = nullptr;
  long size = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<std::size_t>(size));
}

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test pki: ") + what);
}

void addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  check(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

}  // namespace

EvpPkeyPtr newKey(KeyKind kind) {
  EVP_PKEY* key = nullptr;
  switch (kind) {
    case KeyKind::p256:
      key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
      break;
    case KeyKind::p256Explicit:
      key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
      EVP_PKEY_set_utf8_string_param(key, OSSL_PKEY_PARAM_EC_ENCODING,
                                     OSSL_PKEY_EC_ENCODING_EXPLICIT);
      break;
    case KeyKind::p384:
      key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-384");
      break;
    case KeyKind::rsa2048:
      key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t{2048});
      break;
    case KeyKind::ed25519:
      key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
      break;
    case KeyKind::ed448:
      key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED448");
      break;
    case KeyKind::x25519:
      key = EVP_PKEY_Q_keygen(nullptr, nullptr, "X25519");
      break;
  }
  check(key != nullptr, "key generation");
  return EvpPkeyPtr(key);
}

std::string pemOf(X509* cert) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509(bio.get(), cert);
  return drain(bio.get());
}

std::string Identity::certPem() const { return pemOf(cert.get()); }

std::string Identity::keyPem() const {
  BioPtr bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  return drain(bio.get());
}

std::string Identity::legacyKeyPem() const {
  BioPtr bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_PrivateKey_traditional(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  return drain(bio.get());
}

Identity makeIdentity(const CertProfile& profile, const Identity* issuer) {
  static std::atomic<long> serial{1};
  Identity identity;
  identity.key = newKey(profile.keyKind);
  identity.cert.reset(X509_new());
  X509* cert = identity.cert.get();
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(profile.commonName.c_str()), -1,
                             -1, 0);
  X509* issuerCert = issuer ? issuer->cert.get() : cert;
  X509_set_issuer_name(cert, X509_get_subject_name(issuerCert));
  check(X509_set_pubkey(cert, identity.key.get()) == 1, "public key");
  if (profile.isCa) {
    addExtension(cert, issuerCert, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert, issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
  }
  std::string altNames;
  for (const auto& dns : profile.dnsNames)
    altNames += (altNames.empty() ? "" : ",") + ("DNS:" + dns);
  for (const auto& ip : profile.ipAddresses)
    altNames += (altNames.empty() ? "" : ",") + ("IP:" + ip);
  if (!altNames.empty()) addExtension(cert, issuerCert, NID_subject_alt_name, altNames);
  EVP_PKEY* signer = issuer ? issuer->key.get() : identity.key.get();
  int signerType = EVP_PKEY_get_base_id(signer);
  const EVP_MD* digest =
      (signerType == EVP_PKEY_ED25519 || signerType == EVP_PKEY_ED448) ? nullptr : EVP_sha256();
  check(X509_sign(cert, signer, digest) > 0, "signing");
  return identity;
}

Identity makeCa(const std::string& name) {
  CertProfile profile;
  profile.commonName = name;
  profile.isCa = true;
  return makeIdentity(profile);
}

Identity makeServer(const Identity& ca) {
  CertProfile profile;
  profile.commonName = "server";
  profile.dnsNames = {"localhost"};
  profile.ipAddresses = {"127.0.0.1"};
  return makeIdentity(profile, &ca);
}

Identity makeClient(const Identity& ca) {
  CertProfile profile;
  profile.commonName = "client";
  return makeIdentity(profile, &ca);
}

}  // namespace secretsclient::testing

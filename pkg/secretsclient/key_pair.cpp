/*
 * Turns PEM text into a checked certificate and private key, and a CA file into a certificate
 * store, with OpenSSL decoding the DER inside. loadClientKeyPair reads the two files and hands
 * their texts to parseClientKeyPair. That picks out the certificate blocks and the first key
 * block, decodes the leading certificate and the key, checks that they belong together, and only
 * then decodes the rest of the chain. The first step to fail decides the message, so the order of
 * the steps is part of the behaviour. loadCaPool stands apart but shares parseCertificate, so both
 * apply the same rule on curves.
 */
#include "pkg/secretsclient/key_pair.h"

#include <openssl/evp.h>

#include "internal/base/file.h"
#include "internal/base/quote.h"
#include "pkg/pki/ec_curve.h"
#include "pkg/pki/ec_private_key.h"
#include "pkg/pki/openssl_der.h"
#include "pkg/pki/pem.h"

namespace secretsclient {
namespace {

// A public key that spells out its curve names none: the certificate is
// taken as one that does not parse. A public key that does not parse at all
// is reported when the pair is checked.
X509Ptr parseCertificate(std::string_view der) {
  X509Ptr cert = pki::DecodeWhole<X509Ptr>(der, d2i_X509).value;
  // Borrowed from the certificate: it must not be freed, nor used once cert is reset.
  const EVP_PKEY* key = cert ? X509_get0_pubkey(cert.get()) : nullptr;
  if (key != nullptr && pki::HasExplicitCurve(*key)) cert.reset();
  return cert;
}

EvpPkeyPtr parseTypedKey(int type, std::string_view der) {
  // d2i_PrivateKey wants the key type first, unlike the other d2i functions, so the lambda binds
  // it and leaves the usual three parameters.
  auto decode = [type](std::nullptr_t, const unsigned char** at, long length) {
    return d2i_PrivateKey(type, nullptr, at, length);
  };
  EvpPkeyPtr key = pki::DecodeWhole<EvpPkeyPtr>(der, decode).value;
  // The decoder also takes PKCS #8 of any algorithm; only the plain form counts here.
  if (key && EVP_PKEY_get_base_id(key.get()) != type) key.reset();
  return key;
}

// EC keys are taken on the named NIST curves only; keys of other types pass.
bool isNotEcOrOnNamedNistCurve(const EVP_PKEY* key) {
  return EVP_PKEY_get_base_id(key) != EVP_PKEY_EC || pki::OnNamedNistCurve(*key);
}

// notPkcs8 sends the caller on to the other key formats, while unknownType ends the search with a
// message of its own.
enum class Pkcs8Outcome { notPkcs8, unknownType, key };

// Fills key only when the outcome is key. The two failures before the algorithm is known, and an
// unknown algorithm, leave it untouched.
Pkcs8Outcome parsePkcs8(std::string_view der, EvpPkeyPtr& key) {
  Pkcs8Ptr info = pki::DecodeWhole<Pkcs8Ptr>(der, d2i_PKCS8_PRIV_KEY_INFO).value;
  if (!info) return Pkcs8Outcome::notPkcs8;
  const ASN1_OBJECT* algorithm = nullptr;
  if (PKCS8_pkey_get0(&algorithm, nullptr, nullptr, nullptr, info.get()) != 1) {
    return Pkcs8Outcome::notPkcs8;
  }
  // An algorithm OpenSSL has no number for gives NID_undef, which also ends as unknownType.
  int nid = OBJ_obj2nid(algorithm);
  if (nid != NID_rsaEncryption && nid != NID_X9_62_id_ecPublicKey && nid != NID_ED25519) {
    return Pkcs8Outcome::unknownType;
  }
  key = pki::KeyFromPkcs8(*info);
  // A wrapper of a known algorithm whose key does not decode, or whose curve is refused, counts as
  // notPkcs8. The caller then tries the other forms and, if they fail too, gives the general parse
  // error.
  if (!key || !isNotEcOrOnNamedNistCurve(key.get())) {
    key.reset();
    return Pkcs8Outcome::notPkcs8;
  }
  return Pkcs8Outcome::key;
}

// PKCS #1 RSA, PKCS #8 and SEC 1 EC. The three DER structures exclude one
// another, so PKCS #8, the common form, goes first: the RSA decoder is slow
// to start, and most runs never need it.
base::Result<EvpPkeyPtr> parsePrivateKey(std::string_view der) {
  EvpPkeyPtr key;
  switch (parsePkcs8(der, key)) {
    case Pkcs8Outcome::key:
      return key;
    case Pkcs8Outcome::unknownType:
      return base::Fail("tls: found unknown private key type in PKCS#8 wrapping");
    case Pkcs8Outcome::notPkcs8:
      break;
  }
  if (auto rsa = parseTypedKey(EVP_PKEY_RSA, der)) return rsa;
  // This form has not been through the curve check in parsePkcs8, so the check is made here.
  if (auto ec = parseTypedKey(EVP_PKEY_EC, der); ec && pki::OnNamedNistCurve(*ec)) return ec;
  return base::Fail("tls: failed to parse private key");
}

base::Result<void> checkKeyMatches(X509* cert, EVP_PKEY* privateKey) {
  EVP_PKEY* publicKey = X509_get0_pubkey(cert);
  // A certificate whose public key cannot be decoded gives null here; EVP_PKEY_NONE then leads it
  // to the unknown algorithm message.
  int type = publicKey ? EVP_PKEY_get_base_id(publicKey) : EVP_PKEY_NONE;
  if (type != EVP_PKEY_RSA && type != EVP_PKEY_EC && type != EVP_PKEY_ED25519) {
    return base::Fail("tls: unknown public key algorithm");
  }
  if (EVP_PKEY_get_base_id(privateKey) != type) {
    return base::Fail("tls: private key type does not match public key type");
  }
  // EVP_PKEY_eq can also return negative values, which would pass as true in a plain condition, so
  // only 1 counts as a match.
  if (EVP_PKEY_eq(publicKey, privateKey) != 1) {
    return base::Fail("tls: private key does not match public key");
  }
  return {};
}

// The DER of the certificate blocks in file order, so the first is the client's own, and the
// labels of the other blocks, kept for the error message.
struct CertificateBlocks {
  std::vector<std::string> ders;
  std::vector<std::string> skipped;
};

CertificateBlocks scanCertificates(std::string_view pem) {
  CertificateBlocks blocks;
  pki::PemReader reader(pem);
  while (auto block = reader.Next()) {
    if (block->label == "CERTIFICATE") {
      blocks.ders.push_back(std::move(block->bytes));
    } else {
      blocks.skipped.push_back(std::move(block->label));
    }
  }
  return blocks;
}

base::Result<std::vector<std::string>> certificateChain(std::string_view pem) {
  auto blocks = scanCertificates(pem);
  // One certificate is enough for success, whatever else was skipped. The move is written out
  // because a member of a local object is not moved on return by itself.
  if (!blocks.ders.empty()) return std::move(blocks.ders);
  if (blocks.skipped.empty()) {
    return base::Fail("tls: failed to find any PEM data in certificate input");
  }
  // Swapped files are suggested only when a key is the sole block. EC PARAMETERS followed by EC
  // PRIVATE KEY makes two, and gets the list of types below.
  if (blocks.skipped.size() == 1 && blocks.skipped[0].ends_with("PRIVATE KEY")) {
    return base::Fail(
        "tls: failed to find certificate PEM data in certificate input, but did find a private "
        "key; PEM inputs may have been switched");
  }
  return base::Fail(
      "tls: failed to find \"CERTIFICATE\" PEM block in certificate input after skipping PEM "
      "blocks of the following types: " +
      base::PlainList(blocks.skipped));
}

base::Result<std::string> privateKeyBlock(std::string_view pem) {
  std::vector<std::string> skipped;
  pki::PemReader reader(pem);
  while (auto block = reader.Next()) {
    // The first key block wins and nothing after it is read. The space in the suffix makes the
    // type a word of its own: "EC PRIVATE KEY" matches, "XPRIVATE KEY" does not.
    if (block->label == "PRIVATE KEY" || block->label.ends_with(" PRIVATE KEY")) {
      return std::move(block->bytes);
    }
    skipped.push_back(std::move(block->label));
  }
  if (skipped.empty()) return base::Fail("tls: failed to find any PEM data in key input");
  if (skipped.size() == 1 && skipped[0] == "CERTIFICATE") {
    return base::Fail("tls: found a certificate rather than a key in the PEM for the private key");
  }
  return base::Fail(
      "tls: failed to find PEM block with type ending in \"PRIVATE KEY\" in key input after "
      "skipping PEM blocks of the following types: " +
      base::PlainList(skipped));
}

}  // namespace

base::Result<ClientKeyPair> parseClientKeyPair(std::string_view certPem, std::string_view keyPem) {
  auto ders = certificateChain(certPem);
  RETURN_IF_ERROR(ders);
  auto keyDer = privateKeyBlock(keyPem);
  RETURN_IF_ERROR(keyDer);
  ClientKeyPair pair;
  // certificateChain succeeds only with at least one block, so front() has an element.
  pair.certificate = parseCertificate(ders->front());
  if (!pair.certificate) return base::Fail("x509: malformed certificate");
  auto key = parsePrivateKey(*keyDer);
  RETURN_IF_ERROR(key);
  pair.privateKey = std::move(*key);
  RETURN_IF_ERROR(checkKeyMatches(pair.certificate.get(), pair.privateKey.get()));
  // The rest of the chain goes out as it is; a block that is no certificate
  // at all cannot be handed to the TLS layer and stays behind.
  for (std::size_t i = 1; i < ders->size(); ++i) {
    if (auto cert = parseCertificate((*ders)[i])) pair.chain.push_back(std::move(cert));
  }
  return pair;
}

base::Result<ClientKeyPair> loadClientKeyPair(const std::string& certFile,
                                              const std::string& keyFile) {
  // The certificate file is read first, so when both files are unreadable its error is the one
  // returned.
  auto certPem = base::ReadWholeFile(certFile);
  RETURN_IF_ERROR(certPem);
  auto keyPem = base::ReadWholeFile(keyFile);
  RETURN_IF_ERROR(keyPem);
  return parseClientKeyPair(*certPem, *keyPem);
}

base::Result<X509StorePtr> loadCaPool(const std::string& caFile) {
  auto pem = base::ReadWholeFile(caFile);
  RETURN_IF_ERROR(pem);
  X509StorePtr pool(X509_STORE_new());
  if (!pool) return base::Fail("could not allocate the CA pool");
  bool added = false;
  pki::PemReader reader(*pem);
  while (auto block = reader.Next()) {
    // Blocks passed over here, and certificates that do not parse, raise no error; they matter
    // only if nothing gets added.
    if (block->label != "CERTIFICATE" || block->hasHeaders) continue;
    X509Ptr cert = parseCertificate(block->bytes);
    // The store takes its own reference, so cert can release its one at the end of the round.
    if (cert && X509_STORE_add_cert(pool.get(), cert.get()) == 1) added = true;
  }
  if (!added) return base::Fail("could not create a CA pool from the CA file " + caFile);
  return pool;
}

}  // namespace secretsclient

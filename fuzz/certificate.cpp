// Certificates. certloom's reader, given the input as the DER of a PEM block,
// takes what OpenSSL's certificate parser takes whole (but for public keys
// that spell out their curve) and gives the fields of the library's
// certificate. keyvane's client key pair reader, given the input as the
// certificate file with a key of its own, refuses the certificate exactly
// when the parser does or its key spells out its curve. Both also read the
// input as PEM.
#include <openssl/err.h>
#include <openssl/x509v3.h>

#include "fuzz/check.h"
#include "pkg/pki/cert.h"
#include "pkg/pki/ec_curve.h"
#include "pkg/pki/key.h"
#include "pkg/pki/openssl_der.h"
#include "pkg/pki/openssl_handles.h"
#include "pkg/pki/pem.h"
#include "pkg/secretsclient/key_pair.h"

namespace {

bool spellsOutItsCurve(X509* cert) {
  X509_ALGOR* algorithm = nullptr;
  X509_PUBKEY_get0_param(nullptr, nullptr, nullptr, &algorithm, X509_get_X509_PUBKEY(cert));
  const ASN1_OBJECT* oid = nullptr;
  int parameterType = 0;
  X509_ALGOR_get0(&oid, &parameterType, nullptr, algorithm);
  return OBJ_obj2nid(oid) == NID_X9_62_id_ecPublicKey && parameterType == V_ASN1_SEQUENCE;
}

void checkCertloomReader(X509* library, const std::string& pem) {
  auto read = pki::ParseCertFromPem(pem);
  if (!library) {
    FUZZ_CHECK(!read);
    return;
  }
  FUZZ_CHECK(read.has_value() == !spellsOutItsCurve(library));
  if (!read) return;
  FUZZ_CHECK(read->subject == pki::EncodeToString(*X509_get_subject_name(library), i2d_X509_NAME));
  const ASN1_BIT_STRING* bits = X509_get0_pubkey_bitstr(library);
  FUZZ_CHECK(read->publicKey == std::string_view(reinterpret_cast<const char*>(bits->data),
                                                 static_cast<std::size_t>(bits->length)));
  pki::Asn1OctetStringPtr keyId(static_cast<ASN1_OCTET_STRING*>(
      X509_get_ext_d2i(library, NID_subject_key_identifier, nullptr, nullptr)));
  bool hasKeyId = keyId && ASN1_STRING_length(keyId.get()) > 0;
  FUZZ_CHECK(read->subjectKeyId.has_value() == hasKeyId);
}

void checkKeyPairReader(X509* library, const std::string& pem) {
  static const std::string keyPem = pki::MarshalKeyToPEM(*pki::NewKey());
  // The reader's message for a certificate that does not parse, whatever its
  // wording.
  static const std::string malformed =
      secretsclient::parseClientKeyPair(pki::EncodePem("CERTIFICATE", "x"), keyPem)
          .error()
          .message();
  const EVP_PKEY* key = library ? X509_get0_pubkey(library) : nullptr;
  const bool taken = library && (key == nullptr || !pki::HasExplicitCurve(*key));
  auto pair = secretsclient::parseClientKeyPair(pem, keyPem);
  FUZZ_CHECK(!pair);  // the key is not the certificate's
  FUZZ_CHECK((pair.error().message() == malformed) == !taken);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = fuzz::text(data, size);
  std::string pem = pki::EncodePem("CERTIFICATE", input);
  pki::X509Ptr library = pki::DecodeWhole<pki::X509Ptr>(input, d2i_X509).value;
  checkCertloomReader(library.get(), pem);
  checkKeyPairReader(library.get(), pem);
  (void)pki::ParseCertFromPem(input);
  (void)secretsclient::parseClientKeyPair(input, pki::EncodePem("PRIVATE KEY", input));
  // An error queue left full would have libFuzzer scan the heap for leaks
  // after every input.
  ERR_clear_error();
  return 0;
}

// Certificates: certloom's reader takes what OpenSSL's certificate parser
// takes (but for public keys that spell out their curve) and gives the
// fields of the library's certificate; keyvane's client key pair reader with
// the input as the certificate file and as the key file.
#include <openssl/x509v3.h>

#include "fuzz/check.h"
#include "pkg/pki/cert.h"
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

void checkAgainstTheLibrary(std::string_view der, const std::string& pem) {
  auto read = pki::ParseCertFromPem(pem);
  pki::X509Ptr library = pki::DecodeWhole<pki::X509Ptr>(der, d2i_X509).value;
  if (!library) {
    FUZZ_CHECK(!read);
    return;
  }
  FUZZ_CHECK(read.has_value() == !spellsOutItsCurve(library.get()));
  if (!read) return;
  FUZZ_CHECK(read->subject ==
             pki::EncodeToString(*X509_get_subject_name(library.get()), i2d_X509_NAME));
  const ASN1_BIT_STRING* bits = X509_get0_pubkey_bitstr(library.get());
  FUZZ_CHECK(read->publicKey == std::string_view(reinterpret_cast<const char*>(bits->data),
                                                 static_cast<std::size_t>(bits->length)));
  pki::Asn1OctetStringPtr keyId(static_cast<ASN1_OCTET_STRING*>(
      X509_get_ext_d2i(library.get(), NID_subject_key_identifier, nullptr, nullptr)));
  bool hasKeyId = keyId && ASN1_STRING_length(keyId.get()) > 0;
  FUZZ_CHECK(read->subjectKeyId.has_value() == hasKeyId);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = fuzz::text(data, size);
  std::string pem = pki::EncodePem("CERTIFICATE", input);
  checkAgainstTheLibrary(input, pem);
  (void)pki::ParseCertFromPem(input);
  (void)secretsclient::parseClientKeyPair(pem, input);
  (void)secretsclient::parseClientKeyPair(input, pki::EncodePem("PRIVATE KEY", input));
  return 0;
}

// Certificates: the readers take exactly what OpenSSL's d2i_X509 takes whole
// (no bytes after the certificate), less a public key that spells out its
// curve. certloom's reader is given the input as the DER of a PEM block;
// keyvane's key pair reader as the certificate file, with a key of its own,
// refuses the certificate exactly then. Both also read the input as PEM.
#include <openssl/err.h>
#include <openssl/x509.h>

#include "fuzz/check.h"
#include "pkg/pki/cert.h"
#include "pkg/pki/ec_curve.h"
#include "pkg/pki/key.h"
#include "pkg/pki/pem.h"
#include "pkg/secretsclient/key_pair.h"

namespace {

bool takenByOpenssl(std::string_view der) {
  const auto* at = reinterpret_cast<const unsigned char*>(der.data());
  const unsigned char* end = at + der.size();
  pki::X509Ptr cert(d2i_X509(nullptr, &at, static_cast<long>(der.size())));
  if (!cert || at != end) return false;
  const EVP_PKEY* key = X509_get0_pubkey(cert.get());
  return key == nullptr || !pki::HasExplicitCurve(*key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string keyPem = pki::MarshalKeyToPEM(*pki::NewKey());
  // The key pair reader's message for a certificate that does not parse,
  // whatever its wording.
  static const std::string malformed =
      secretsclient::parseClientKeyPair(pki::EncodePem("CERTIFICATE", "x"), keyPem)
          .error()
          .message();
  std::string_view input = fuzz::text(data, size);
  const bool taken = takenByOpenssl(input);
  std::string pem = pki::EncodePem("CERTIFICATE", input);
  FUZZ_CHECK(pki::ParseCertFromPem(pem).has_value() == taken);
  auto pair = secretsclient::parseClientKeyPair(pem, keyPem);
  FUZZ_CHECK(!pair);  // the key is not the certificate's
  FUZZ_CHECK((pair.error().message() == malformed) == !taken);

  (void)pki::ParseCertFromPem(input);
  (void)secretsclient::parseClientKeyPair(input, pki::EncodePem("PRIVATE KEY", input));
  // An error queue left full would have libFuzzer scan the heap for leaks
  // after every input.
  ERR_clear_error();
  return 0;
}

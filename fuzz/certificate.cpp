// Certificates: certloom's reader, and keyvane's client key pair reader with
// the input as the certificate file and as the key file.
#include "fuzz/check.h"
#include "pkg/pki/cert.h"
#include "pkg/pki/pem.h"
#include "pkg/secretsclient/key_pair.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = fuzz::text(data, size);
  std::string pem = pki::EncodePem("CERTIFICATE", input);
  (void)pki::ParseCertFromPem(pem);
  (void)pki::ParseCertFromPem(input);
  (void)secretsclient::parseClientKeyPair(pem, input);
  (void)secretsclient::parseClientKeyPair(input, pki::EncodePem("PRIVATE KEY", input));
  return 0;
}

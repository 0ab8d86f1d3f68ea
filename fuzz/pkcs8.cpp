// The PKCS #8 readers: keyvane's direct reading of the usual EC form gives
// the key that OpenSSL's decoder gives, and certloom's reader takes only
// what that decoder takes.
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/x509.h>

#include "fuzz/check.h"
#include "pkg/pki/ec_private_key.h"
#include "pkg/pki/key.h"
#include "pkg/pki/pem.h"

namespace {

bool samePrivateScalar(const EVP_PKEY* a, const EVP_PKEY* b) {
  BIGNUM *x = nullptr, *y = nullptr;
  bool same = EVP_PKEY_get_bn_param(a, OSSL_PKEY_PARAM_PRIV_KEY, &x) == 1 &&
              EVP_PKEY_get_bn_param(b, OSSL_PKEY_PARAM_PRIV_KEY, &y) == 1 && BN_cmp(x, y) == 0;
  BN_clear_free(x);
  BN_clear_free(y);
  return same;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const unsigned char* at = data;
  PKCS8_PRIV_KEY_INFO* info = d2i_PKCS8_PRIV_KEY_INFO(nullptr, &at, static_cast<long>(size));
  const bool decodes = info != nullptr;
  if (decodes) {
    pki::EvpPkeyPtr direct = pki::EcKeyFromPkcs8(info);
    EVP_PKEY* decoded = EVP_PKCS82PKEY(info);
    if (direct) {
      FUZZ_CHECK(decoded != nullptr);
      FUZZ_CHECK(EVP_PKEY_eq(direct.get(), decoded) == 1);
      FUZZ_CHECK(samePrivateScalar(direct.get(), decoded));
    }
    EVP_PKEY_free(decoded);
    PKCS8_PRIV_KEY_INFO_free(info);
  }
  auto key = pki::ParseKeyFromPem(pki::EncodePem("PRIVATE KEY", fuzz::text(data, size)));
  if (key) FUZZ_CHECK(decodes);
  return 0;
}

// The PKCS #8 readers. On every input: the direct reading of the usual
// EC form gives nothing or an EC key on a named NIST curve. On a sample of
// the inputs (one in eight, picked by a hash of the input, so that a
// reproducer stays in it): that key is the one that OpenSSL's general
// decoder gives, and certloom's reader takes only what that decoder takes.
// The decoder costs about a millisecond a call, a hundred times the rest.
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/x509.h>

#include "fuzz/check.h"
#include "pkg/pki/ec_curve.h"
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

bool inSample(const std::uint8_t* data, std::size_t size) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  return hash % 8 == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const unsigned char* at = data;
  PKCS8_PRIV_KEY_INFO* info = d2i_PKCS8_PRIV_KEY_INFO(nullptr, &at, static_cast<long>(size));
  const bool decodes = info != nullptr;
  pki::EvpPkeyPtr direct = decodes ? pki::EcKeyFromPkcs8(info) : nullptr;
  if (direct) FUZZ_CHECK(pki::OnNamedNistCurve(*direct));
  if (inSample(data, size)) {
    if (decodes) {
      EVP_PKEY* decoded = EVP_PKCS82PKEY(info);
      if (direct) {
        FUZZ_CHECK(decoded != nullptr);
        FUZZ_CHECK(EVP_PKEY_eq(direct.get(), decoded) == 1);
        FUZZ_CHECK(samePrivateScalar(direct.get(), decoded));
      }
      EVP_PKEY_free(decoded);
    }
    auto key = pki::ParseKeyFromPem(pki::EncodePem("PRIVATE KEY", fuzz::text(data, size)));
    if (key) FUZZ_CHECK(decodes);
  }
  PKCS8_PRIV_KEY_INFO_free(info);
  // The error queue keeps what the readers left in it until it is cleared:
  // an input that left more than it freed would have libFuzzer look for
  // leaks, a scan of the whole heap, after every input.
  ERR_clear_error();
  return 0;
}

/*
 * Checks the direct PKCS #8 reader on keys that OpenSSL generates and encodes. It must give back
 * the same key on the four NIST curves, with or without the curve repeated inside, and null for
 * the forms it leaves to the general decoder.
 */
#include "pkg/pki/ec_private_key.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>

namespace pki {
namespace {

EvpPkeyPtr ecKey(const char* curve) {
  return EvpPkeyPtr(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", curve));
}

BignumPtr scalarOf(const EVP_PKEY* key) {
  BIGNUM* scalar = nullptr;
  // A null pointer makes the library allocate the number, which the caller then owns. On failure
  // it stays null, and expectSameKey reports that.
  EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_PRIV_KEY, &scalar);
  return BignumPtr(scalar);
}

// The same private and public key.
void expectSameKey(const EVP_PKEY* got, const EVP_PKEY* want) {
  ASSERT_NE(got, nullptr);
  // EVP_PKEY_eq does not look at the private part, so the scalars are compared separately.
  EXPECT_EQ(EVP_PKEY_eq(got, want), 1);
  auto gotScalar = scalarOf(got);
  auto wantScalar = scalarOf(want);
  ASSERT_TRUE(gotScalar && wantScalar);
  EXPECT_EQ(BN_cmp(gotScalar.get(), wantScalar.get()), 0);
}

// The SEC 1 form of `key`, which names its curve, under a PKCS #8
// algorithm for `outerCurve`.
Pkcs8Ptr wrapSec1(const EVP_PKEY* key, int outerCurve) {
  unsigned char* der = nullptr;
  int length = i2d_PrivateKey(key, &der);
  Pkcs8Ptr info(PKCS8_PRIV_KEY_INFO_new());
  if (length <= 0 || !info ||
      PKCS8_pkey_set0(info.get(), OBJ_nid2obj(NID_X9_62_id_ecPublicKey), 0, V_ASN1_OBJECT,
                      OBJ_nid2obj(outerCurve), der, length) != 1) {
    // On success `info` owns the buffer; only a failure leaves it to be freed here.
    OPENSSL_free(der);
    return nullptr;
  }
  return info;
}

TEST(EcKeyFromPkcs8, GivesTheEncodedKeyOnEachCurve) {
  for (const char* curve : {"P-224", "P-256", "P-384", "P-521"}) {
    SCOPED_TRACE(curve);
    auto key = ecKey(curve);
    Pkcs8Ptr info(EVP_PKEY2PKCS8(key.get()));
    ASSERT_TRUE(info);
    auto got = EcKeyFromPkcs8(info.get());
    expectSameKey(got.get(), key.get());
  }
}

TEST(EcKeyFromPkcs8, InnerCurveMustMatchTheAlgorithm) {
  auto key = ecKey("P-256");
  auto same = wrapSec1(key.get(), NID_X9_62_prime256v1);
  ASSERT_TRUE(same);
  auto got = EcKeyFromPkcs8(same.get());
  expectSameKey(got.get(), key.get());
  // The inner bytes still name P-256 while the algorithm says P-384, so the OID comparison refuses
  // them.
  auto other = wrapSec1(key.get(), NID_secp384r1);
  ASSERT_TRUE(other);
  EXPECT_EQ(EcKeyFromPkcs8(other.get()), nullptr);
}

TEST(EcKeyFromPkcs8, LeavesOtherFormsToTheGeneralDecoder) {
  auto withoutPoint = ecKey("P-256");
  // Leaves out the [1] field, which the direct reader requires.
  ASSERT_EQ(EVP_PKEY_set_int_param(withoutPoint.get(), OSSL_PKEY_PARAM_EC_INCLUDE_PUBLIC, 0), 1);
  Pkcs8Ptr noPoint(EVP_PKEY2PKCS8(withoutPoint.get()));
  ASSERT_TRUE(noPoint);
  EXPECT_EQ(EcKeyFromPkcs8(noPoint.get()), nullptr);

  auto ed25519 = EvpPkeyPtr(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
  Pkcs8Ptr edwards(EVP_PKEY2PKCS8(ed25519.get()));
  ASSERT_TRUE(edwards);
  EXPECT_EQ(EcKeyFromPkcs8(edwards.get()), nullptr);

  // A named curve with 32-byte scalars like P-256, refused only because it is not in the table of
  // NIST curves.
  auto secp256k1 = ecKey("secp256k1");
  Pkcs8Ptr koblitz(EVP_PKEY2PKCS8(secp256k1.get()));
  ASSERT_TRUE(koblitz);
  EXPECT_EQ(EcKeyFromPkcs8(koblitz.get()), nullptr);
}

}  // namespace
}  // namespace pki

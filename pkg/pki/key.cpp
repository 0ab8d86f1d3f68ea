#include "pkg/pki/key.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <array>
#include <cstddef>
#include <string_view>

#include "internal/base/file.h"
#include "pkg/pki/der.h"
#include "pkg/pki/ec_curve.h"
#include "pkg/pki/ec_private_key.h"
#include "pkg/pki/openssl_der.h"
#include "pkg/pki/openssl_error.h"
#include "pkg/pki/pem.h"

namespace pki {
namespace {

constexpr std::string_view kLabel = "PRIVATE KEY";

// The DER of an ECPrivateKey: version 1, the scalar padded to the length of
// the group order, and the public point; the curve is left to the PKCS #8
// algorithm, as the library writes it. Empty when a part is missing.
std::string ecPrivateKey(const EVP_PKEY& key) {
  BIGNUM* scalar = nullptr;
  if (EVP_PKEY_get_bn_param(&key, OSSL_PKEY_PARAM_PRIV_KEY, &scalar) != 1) return {};
  BignumPtr secret(scalar);
  // The BIT STRING of the uncompressed point, up to P-521: no unused bits, then the point.
  std::array<unsigned char, 1 + 1 + 2 * 66> bits{};
  std::size_t pointSize = 0;
  if (EVP_PKEY_get_octet_string_param(&key, OSSL_PKEY_PARAM_PUB_KEY, bits.data() + 1,
                                      bits.size() - 1, &pointSize) != 1) {
    return {};
  }
  std::array<unsigned char, 66> padded{};
  auto scalarSize = static_cast<std::size_t>((EVP_PKEY_get_bits(&key) + 7) / 8);
  if (scalarSize > padded.size() ||
      BN_bn2binpad(secret.get(), padded.data(), static_cast<int>(scalarSize)) < 0) {
    return {};
  }
  // Room for every curve up to P-521, so that the scalar goes only into
  // memory that is wiped.
  std::string encoded = der::Writer()
                            .Reserve(512)
                            .Open(der::kSequence)
                            .Add(der::kInteger, "\x01")
                            .Add(der::kOctetString, der::Bytes(padded.data(), scalarSize))
                            .Open(der::ContextConstructed(1))
                            .Add(der::kBitString, der::Bytes(bits.data(), 1 + pointSize))
                            .Close()
                            .Close()
                            .Take();
  OPENSSL_cleanse(padded.data(), padded.size());
  return encoded;
}

// The PKCS #8 form of an EC key. EVP_PKEY2PKCS8 gives the same bytes through
// the provider encoder, whose first use costs about as much as the key
// generation.
Pkcs8Ptr ecPkcs8(const EVP_PKEY& key) {
  int curve = CurveOf(key);
  if (curve == NID_undef) return nullptr;
  std::string der = ecPrivateKey(key);
  if (der.empty()) return nullptr;
  auto* owned = static_cast<unsigned char*>(OPENSSL_memdup(der.data(), der.size()));
  OPENSSL_cleanse(der.data(), der.size());
  Pkcs8Ptr info(PKCS8_PRIV_KEY_INFO_new());
  if (owned == nullptr || !info ||
      PKCS8_pkey_set0(info.get(), OBJ_nid2obj(NID_X9_62_id_ecPublicKey), 0, V_ASN1_OBJECT,
                      OBJ_nid2obj(curve), owned, static_cast<int>(der.size())) != 1) {
    OPENSSL_clear_free(owned, der.size());
    return nullptr;
  }
  return info;
}

base::Result<EvpPkeyPtr> decodePkcs8(std::string_view der) {
  auto [info, trailing] = DecodeWhole<Pkcs8Ptr>(der, d2i_PKCS8_PRIV_KEY_INFO);
  if (trailing) return base::Fail("malformed PKCS #8 private key: trailing data");
  EvpPkeyPtr key = info ? KeyFromPkcs8(*info) : nullptr;
  if (!key) return base::Fail(OpensslError("malformed PKCS #8 private key"));
  return key;
}

// Whether the private scalar d is in [1, n) and the public point Q is d·G.
// That makes Q a point of order n on the curve: the library's own pair check
// proves that once more, with a multiplication of Q that costs more than
// the rest of reading the key.
bool holdsKeyPair(const EVP_PKEY& key) {
  BIGNUM* scalar = nullptr;
  if (EVP_PKEY_get_bn_param(&key, OSSL_PKEY_PARAM_PRIV_KEY, &scalar) != 1) return false;
  BignumPtr secret(scalar);
  std::array<unsigned char, 1 + 2 * 66> encoded{};
  std::size_t encodedSize = 0;
  EcGroupPtr group(EC_GROUP_new_by_curve_name(CurveOf(key)));
  EcPointPtr point(group ? EC_POINT_new(group.get()) : nullptr);
  EcPointPtr product(group ? EC_POINT_new(group.get()) : nullptr);
  bool holds =
      point && product &&
      EVP_PKEY_get_octet_string_param(&key, OSSL_PKEY_PARAM_PUB_KEY, encoded.data(), encoded.size(),
                                      &encodedSize) == 1 &&
      EC_POINT_oct2point(group.get(), point.get(), encoded.data(), encodedSize, nullptr) == 1 &&
      !BN_is_zero(secret.get()) && BN_cmp(secret.get(), EC_GROUP_get0_order(group.get())) < 0 &&
      EC_POINT_mul(group.get(), product.get(), secret.get(), nullptr, nullptr, nullptr) == 1 &&
      EC_POINT_cmp(group.get(), product.get(), point.get(), nullptr) == 0;
  ERR_clear_error();
  return holds;
}

}  // namespace

int CurveOf(const EVP_PKEY& key) {
  std::array<char, 64> name{};
  if (EVP_PKEY_get_group_name(&key, name.data(), name.size(), nullptr) != 1) return NID_undef;
  return OBJ_txt2nid(name.data());
}

void UseSha256RandomSource() {
  if (RAND_set_DRBG_type(nullptr, "HASH-DRBG", nullptr, nullptr, "SHA256") != 1) ERR_clear_error();
}

EvpPkeyPtr NewKey() {
  EvpPkeyPtr key(EVP_EC_gen("P-256"));
  if (!key)
    throw base::Stop(
        base::Error::Wrap("Generating key: %w", OpensslError("EC key generation failed")));
  return key;
}

std::string MarshalKeyToPEM(const EVP_PKEY& key) {
  Pkcs8Ptr info(EVP_PKEY_get_base_id(&key) == EVP_PKEY_EC ? ecPkcs8(key)
                                                          : Pkcs8Ptr(EVP_PKEY2PKCS8(&key)));
  std::string der = info ? EncodeToString(*info, i2d_PKCS8_PRIV_KEY_INFO) : std::string();
  if (der.empty()) {
    throw base::Stop(
        base::Error::Wrap("Encoding key: %w", OpensslError("PKCS #8 encoding failed")));
  }
  std::string pem = EncodePem(kLabel, der);
  OPENSSL_cleanse(der.data(), der.size());
  return pem;
}

base::Result<EvpPkeyPtr> ParseKeyFromFile(const std::string& path) {
  auto data = base::ReadWholeFile(path);
  RETURN_IF_ERROR(data);
  auto key = ParseKeyFromPem(*data);
  OPENSSL_cleanse(data->data(), data->size());
  return key;
}

base::Result<EvpPkeyPtr> ParseKeyFromPem(std::string_view pem) {
  auto block = FirstPemBlock(pem);
  if (!block || block->label != kLabel) {
    return base::Fail("file was not PEM or first block wasn't " + std::string(kLabel));
  }
  auto key = decodePkcs8(block->bytes);
  OPENSSL_cleanse(block->bytes.data(), block->bytes.size());
  if (!key) return key;
  // The library gives an EC key on the SM2 curve a type of its own.
  if (EVP_PKEY_get_base_id(key->get()) != EVP_PKEY_EC && !EVP_PKEY_is_a(key->get(), "SM2")) {
    return base::Fail("key was not ecdsa");
  }
  if (!OnNamedNistCurve(**key))
    return base::Fail("malformed PKCS #8 private key: unsupported elliptic curve");
  // The decoder takes a stored public point as it is; signing with a scalar
  // that is not its own would give certificates that nothing verifies.
  if (!holdsKeyPair(**key)) {
    return base::Fail("malformed PKCS #8 private key: public key does not match private key");
  }
  return key;
}

}  // namespace pki

#include "pkg/pki/key.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "internal/base/file.h"
#include "pkg/pki/der.h"
#include "pkg/pki/ec_curve.h"
#include "pkg/pki/openssl_error.h"
#include "pkg/pki/pem.h"

namespace pki {
namespace {

constexpr std::string_view kLabel = "PRIVATE KEY";

// Size of the content of the [1] field: the BIT STRING of the public point.
std::size_t publicKeyFieldSize(std::size_t pointSize) {
  std::size_t bitsSize = pointSize + 1;
  return DerHeaderSize(bitsSize) + bitsSize;
}

std::size_t ecPrivateKeyContentSize(std::size_t scalarSize, std::size_t pointSize) {
  std::size_t publicSize = publicKeyFieldSize(pointSize);
  return 3 + DerHeaderSize(scalarSize) + scalarSize + DerHeaderSize(publicSize) + publicSize;
}

// The DER of an ECPrivateKey into `out`: version 1, the scalar padded to the
// length of the group order, and the public point; the curve is left to the
// PKCS #8 algorithm, as the library writes it.
bool writeEcPrivateKey(unsigned char* out, const BIGNUM& scalar, std::size_t scalarSize,
                       std::span<const unsigned char> point) {
  unsigned char* at = PutDerHeader(out, V_ASN1_SEQUENCE | V_ASN1_CONSTRUCTED,
                                   ecPrivateKeyContentSize(scalarSize, point.size()));
  at = PutDerHeader(at, V_ASN1_INTEGER, 1);
  *at++ = 1;
  at = PutDerHeader(at, V_ASN1_OCTET_STRING, scalarSize);
  if (BN_bn2binpad(&scalar, at, static_cast<int>(scalarSize)) < 0) return false;
  at += scalarSize;
  at = PutDerHeader(at, V_ASN1_CONTEXT_SPECIFIC | V_ASN1_CONSTRUCTED | 1,
                    publicKeyFieldSize(point.size()));
  at = PutDerHeader(at, V_ASN1_BIT_STRING, point.size() + 1);
  *at++ = 0;  // no unused bits
  std::copy(point.begin(), point.end(), at);
  return true;
}

// The PKCS #8 form of an EC key. EVP_PKEY2PKCS8 gives the same bytes through
// the provider encoder, whose first use costs about as much as the key
// generation.
Pkcs8Ptr ecPkcs8(const EVP_PKEY& key) {
  int curve = CurveOf(key);
  BIGNUM* scalar = nullptr;
  if (curve == NID_undef || EVP_PKEY_get_bn_param(&key, OSSL_PKEY_PARAM_PRIV_KEY, &scalar) != 1) {
    return nullptr;
  }
  BignumPtr secret(scalar);
  std::array<unsigned char, 1 + 2 * 66> point{};  // uncompressed, up to P-521
  std::size_t pointSize = 0;
  if (EVP_PKEY_get_octet_string_param(&key, OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size(),
                                      &pointSize) != 1) {
    return nullptr;
  }
  auto scalarSize = static_cast<std::size_t>((EVP_PKEY_get_bits(&key) + 7) / 8);
  std::size_t contentSize = ecPrivateKeyContentSize(scalarSize, pointSize);
  std::size_t size = DerHeaderSize(contentSize) + contentSize;
  auto* der = static_cast<unsigned char*>(OPENSSL_malloc(size));
  Pkcs8Ptr info(PKCS8_PRIV_KEY_INFO_new());
  if (der == nullptr || !info ||
      !writeEcPrivateKey(der, *secret, scalarSize, std::span(point.data(), pointSize)) ||
      PKCS8_pkey_set0(info.get(), OBJ_nid2obj(NID_X9_62_id_ecPublicKey), 0, V_ASN1_OBJECT,
                      OBJ_nid2obj(curve), der, static_cast<int>(size)) != 1) {
    OPENSSL_clear_free(der, size);
    return nullptr;
  }
  return info;
}

base::Result<EvpPkeyPtr> decodePkcs8(std::string_view der) {
  const auto* at = reinterpret_cast<const unsigned char*>(der.data());
  const unsigned char* start = at;
  Pkcs8Ptr info(d2i_PKCS8_PRIV_KEY_INFO(nullptr, &at, static_cast<long>(der.size())));
  if (!info) return base::Fail(OpensslError("malformed PKCS #8 private key"));
  if (at != start + der.size()) {
    return base::Fail("malformed PKCS #8 private key: trailing data");
  }
  EvpPkeyPtr key(EVP_PKCS82PKEY(info.get()));
  if (!key) return base::Fail(OpensslError("malformed PKCS #8 private key"));
  return key;
}

}  // namespace

int CurveOf(const EVP_PKEY& key) {
  std::array<char, 64> name{};
  if (EVP_PKEY_get_group_name(&key, name.data(), name.size(), nullptr) != 1) return NID_undef;
  return OBJ_txt2nid(name.data());
}

EvpPkeyPtr NewKey() {
  EvpPkeyPtr key(EVP_EC_gen("P-256"));
  if (!key) throw base::Stop(base::Error::Wrap("Generating key: %w", OpensslError("EC key generation failed")));
  return key;
}

std::string MarshalKeyToPEM(const EVP_PKEY& key) {
  Pkcs8Ptr info(EVP_PKEY_get_base_id(&key) == EVP_PKEY_EC ? ecPkcs8(key)
                                                          : Pkcs8Ptr(EVP_PKEY2PKCS8(&key)));
  unsigned char* der = nullptr;
  int length = info ? i2d_PKCS8_PRIV_KEY_INFO(info.get(), &der) : -1;
  if (length <= 0) {
    throw base::Stop(base::Error::Wrap("Encoding key: %w", OpensslError("PKCS #8 encoding failed")));
  }
  std::string pem = EncodePem(kLabel, std::string_view(reinterpret_cast<char*>(der),
                                                       static_cast<std::size_t>(length)));
  OPENSSL_clear_free(der, static_cast<std::size_t>(length));
  return pem;
}

base::Result<EvpPkeyPtr> ParseKeyFromFile(const std::string& path) {
  auto data = base::ReadWholeFile(path);
  if (!data) return base::Fail(data.error());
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
  if (EVP_PKEY_get_base_id(key->get()) != EVP_PKEY_EC) return base::Fail("key was not ecdsa");
  if (!OnNamedNistCurve(**key)) return base::Fail("malformed PKCS #8 private key: unsupported elliptic curve");
  return key;
}

}  // namespace pki

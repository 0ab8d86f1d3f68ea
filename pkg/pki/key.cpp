#include "pkg/pki/key.h"

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <array>
#include <string_view>

#include "internal/base/file.h"
#include "pkg/pki/openssl_error.h"
#include "pkg/pki/pem.h"

namespace pki {
namespace {

struct Pkcs8Deleter {
  void operator()(PKCS8_PRIV_KEY_INFO* info) const { PKCS8_PRIV_KEY_INFO_free(info); }
};
using Pkcs8 = std::unique_ptr<PKCS8_PRIV_KEY_INFO, Pkcs8Deleter>;

constexpr std::string_view kLabel = "PRIVATE KEY";

bool onNistCurve(const EVP_PKEY& key) {
  std::array<char, 64> name{};
  if (EVP_PKEY_get_group_name(&key, name.data(), name.size(), nullptr) != 1) return false;
  int nid = OBJ_txt2nid(name.data());
  return nid == NID_secp224r1 || nid == NID_X9_62_prime256v1 || nid == NID_secp384r1 ||
         nid == NID_secp521r1;
}

base::Result<PrivateKey> decodePkcs8(std::string_view der) {
  const auto* at = reinterpret_cast<const unsigned char*>(der.data());
  const unsigned char* start = at;
  Pkcs8 info(d2i_PKCS8_PRIV_KEY_INFO(nullptr, &at, static_cast<long>(der.size())));
  if (!info) return base::Fail(OpensslError("malformed PKCS #8 private key"));
  if (at != start + der.size()) {
    return base::Fail("malformed PKCS #8 private key: trailing data");
  }
  PrivateKey key(EVP_PKCS82PKEY(info.get()));
  if (!key) return base::Fail(OpensslError("malformed PKCS #8 private key"));
  return key;
}

}  // namespace

void PrivateKeyDeleter::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }

PrivateKey NewKey() {
  PrivateKey key(EVP_EC_gen("P-256"));
  if (!key) throw base::Stop(base::Error::Wrap("Generating key: %w", OpensslError("EC key generation failed")));
  return key;
}

std::string MarshalKeyToPEM(const EVP_PKEY& key) {
  Pkcs8 info(EVP_PKEY2PKCS8(&key));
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

base::Result<PrivateKey> ParseKeyFromFile(const std::string& path) {
  auto data = base::ReadWholeFile(path);
  if (!data) return base::Fail(data.error());
  auto block = FirstPemBlock(*data);
  OPENSSL_cleanse(data->data(), data->size());
  if (!block || block->label != kLabel) {
    return base::Fail("file was not PEM or first block wasn't " + std::string(kLabel));
  }
  auto key = decodePkcs8(block->bytes);
  OPENSSL_cleanse(block->bytes.data(), block->bytes.size());
  if (!key) return key;
  if (EVP_PKEY_get_base_id(key->get()) != EVP_PKEY_EC) return base::Fail("key was not ecdsa");
  if (!onNistCurve(**key)) return base::Fail("malformed PKCS #8 private key: unsupported elliptic curve");
  return key;
}

}  // namespace pki

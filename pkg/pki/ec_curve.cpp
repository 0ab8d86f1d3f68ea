#include "pkg/pki/ec_curve.h"

#include <openssl/core_names.h>
#include <openssl/objects.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace pki {
namespace {

constexpr std::array<NistCurve, 4> kNistCurves{{
    {NID_secp224r1, 28, EVP_sha256},
    {NID_X9_62_prime256v1, 32, EVP_sha256},
    {NID_secp384r1, 48, EVP_sha384},
    {NID_secp521r1, 66, EVP_sha512},
}};

}  // namespace

const NistCurve* FindNistCurve(int nid) {
  auto found = std::ranges::find(kNistCurves, nid, &NistCurve::nid);
  return found != kNistCurves.end() ? &*found : nullptr;
}

bool HasExplicitCurve(const EVP_PKEY& key) {
  if (EVP_PKEY_get_base_id(&key) != EVP_PKEY_EC) return false;
  std::array<char, 32> encoding{};
  // The library names the curve of explicit parameters that match one, so the
  // encoding is what tells them apart.
  return EVP_PKEY_get_utf8_string_param(&key, OSSL_PKEY_PARAM_EC_ENCODING, encoding.data(),
                                        encoding.size(), nullptr) != 1 ||
         std::string_view(encoding.data()) != OSSL_PKEY_EC_ENCODING_GROUP;
}

bool OnNamedNistCurve(const EVP_PKEY& key) {
  if (EVP_PKEY_get_base_id(&key) != EVP_PKEY_EC || HasExplicitCurve(key)) return false;
  std::array<char, 64> name{};
  if (EVP_PKEY_get_group_name(&key, name.data(), name.size(), nullptr) != 1) return false;
  // The library gives a named curve its short name ("prime256v1").
  return FindNistCurve(OBJ_sn2nid(name.data())) != nullptr;
}

}  // namespace pki

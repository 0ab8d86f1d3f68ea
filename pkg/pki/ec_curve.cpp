#include "pkg/pki/ec_curve.h"

#include <openssl/core_names.h>

#include <array>
#include <string_view>

namespace pki {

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
  std::string_view group(name.data());
  return group == "prime256v1" || group == "secp384r1" || group == "secp521r1" ||
         group == "secp224r1";
}

}  // namespace pki

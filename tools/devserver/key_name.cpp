#include "tools/devserver/key_name.h"

#include <openssl/evp.h>

#include <array>

#include "internal/base/ascii.h"
#include "internal/base/base64.h"

namespace devserver {
namespace {

constexpr std::size_t kLongestPlainName = 200;

std::string sha256Hex(std::string_view text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr);
  return base::HexEncode(std::string_view(reinterpret_cast<const char*>(digest.data()), length));
}

}  // namespace

bool IsCanonicalBase64Url(std::string_view text) { return base::Base64UrlDecode(text).has_value(); }

std::optional<std::string> KeyFromQuery(std::string_view query) {
  std::optional<std::string> key;
  while (true) {
    std::size_t end = query.find('&');
    std::string_view parameter = query.substr(0, end);
    if (parameter.starts_with("key=")) {
      if (key) return std::nullopt;
      std::string_view value = parameter.substr(4);
      if (!IsCanonicalBase64Url(value)) return std::nullopt;
      key = std::string(value);
    }
    if (end == std::string_view::npos) break;
    query.remove_prefix(end + 1);
  }
  return key;
}

std::string FileNameForKey(const std::string& key) {
  if (key.empty()) return "=empty";
  if (key.size() > kLongestPlainName) return "~" + sha256Hex(key);
  return key;
}

}  // namespace devserver

/*
 * Turns the query of a request into the bytes of a key, and those bytes into the file name of the
 * secret. Nothing is shared between calls, so a name depends on the key alone. IsEarlierFileName
 * tests for names that FileNameForKey no longer gives.
 */
#include "tools/devserver/key_name.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>

#include "internal/base/ascii.h"
#include "internal/base/base64.h"

namespace devserver {
namespace {

constexpr std::size_t kLongestPlainName = 200;
constexpr std::string_view kSuffix = ".secret";

std::string sha256Hex(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
  return base::HexEncode(std::string_view(reinterpret_cast<const char*>(digest.data()), length));
}

bool isHex(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return base::HexValue(c) >= 0; });
}

}  // namespace

std::optional<std::string> KeyFromQuery(std::string_view query) {
  std::optional<std::string> key;
  while (true) {
    std::size_t end = query.find('&');
    std::string_view parameter = query.substr(0, end);
    if (parameter.starts_with("key=")) {
      if (key) return std::nullopt;
      key = base::Base64UrlDecode(parameter.substr(4));
      if (!key) return std::nullopt;
    }
    // Must come before the next step: at the last parameter end is npos, npos + 1 wraps to 0, and
    // the loop would never finish.
    if (end == std::string_view::npos) break;
    query.remove_prefix(end + 1);
  }
  return key;
}

std::string FileNameForKey(std::string_view key) {
  std::string name = base::HexEncode(key);
  // 100 bytes give 200 digits and stay plain; 101 give 202 and are hashed. No hexadecimal starts
  // with '~', so the two kinds cannot collide.
  if (name.size() > kLongestPlainName) name = "~" + sha256Hex(key);
  return name.append(kSuffix);
}

bool IsEarlierFileName(std::string_view name) {
  if (name == "=empty") return true;
  // '~' and 64 digits make 65; today's hashed names have 72 characters with the suffix and fail
  // here.
  if (name.starts_with('~')) return name.size() == 65 && isHex(name.substr(1));
  return !name.empty() && base::Base64UrlDecode(name).has_value();
}

}  // namespace devserver

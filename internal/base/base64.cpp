/*
 * Both encoders share one routine that turns three bytes into four characters; they differ only in
 * alphabet and padding. Whole texts are decoded only in the URL form: each character adds six bits
 * to a small accumulator, a byte leaves it as soon as eight are there, and bits left over at the
 * end must be zero.
 */
#include "internal/base/base64.h"

namespace base {
namespace {

constexpr std::string_view kStdAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrlAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string encode(std::string_view bytes, std::string_view alphabet, bool pad) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  auto at = [&](std::size_t k) -> unsigned { return static_cast<unsigned char>(bytes[k]); };
  for (; i + 3 <= bytes.size(); i += 3) {
    unsigned group = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
    out.push_back(alphabet[(group >> 18) & 63]);
    out.push_back(alphabet[(group >> 12) & 63]);
    out.push_back(alphabet[(group >> 6) & 63]);
    out.push_back(alphabet[group & 63]);
  }
  std::size_t rest = bytes.size() - i;
  if (rest == 0) return out;
  // The missing low bits count as zero: "a" (0x61) gives the values 24 and 16, "YQ". One byte left
  // makes two characters, two make three.
  unsigned group = at(i) << 16;
  if (rest == 2) group |= at(i + 1) << 8;
  out.push_back(alphabet[(group >> 18) & 63]);
  out.push_back(alphabet[(group >> 12) & 63]);
  if (rest == 2) out.push_back(alphabet[(group >> 6) & 63]);
  if (pad) out.append(rest == 1 ? "==" : "=");
  return out;
}

int valueIn(std::string_view alphabet, char c) {
  std::size_t at = alphabet.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

}  // namespace

std::string Base64StdEncode(std::string_view bytes) { return encode(bytes, kStdAlphabet, true); }

int Base64StdValue(char c) { return valueIn(kStdAlphabet, c); }

std::string Base64UrlEncode(std::string_view bytes) { return encode(bytes, kUrlAlphabet, false); }

std::optional<std::string> Base64UrlDecode(std::string_view text) {
  // One character alone carries 6 bits, less than a byte.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3 + 2);
  unsigned bits = 0;
  int count = 0;
  for (char c : text) {
    int sextet = valueIn(kUrlAlphabet, c);
    if (sextet < 0) return std::nullopt;
    // At most 6 bits are pending when a character adds its 6, so 12 hold all that is still needed;
    // older bits, already written out, fall away.
    bits = ((bits << 6) | static_cast<unsigned>(sextet)) & 0xFFF;
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  // A last group of 2 characters carries 8 bits of 12, of 3 characters 16 of 18.
  if ((bits & ((1u << count) - 1)) != 0) return std::nullopt;
  return out;
}

}  // namespace base

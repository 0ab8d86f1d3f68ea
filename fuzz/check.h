// What the fuzz targets share: the input as text and a check that stops the
// run, so that libFuzzer keeps the input, when a property does not hold.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#define FUZZ_CHECK(condition)                                                               \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (0)

namespace fuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

/// The pieces of `input` between the separator bytes.
inline std::vector<std::string_view> split(std::string_view input, char separator) {
  std::vector<std::string_view> pieces;
  for (;;) {
    auto at = input.find(separator);
    pieces.push_back(input.substr(0, at));
    if (at == std::string_view::npos) return pieces;
    input.remove_prefix(at + 1);
  }
}

}  // namespace fuzz

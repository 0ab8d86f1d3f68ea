// The dev server's request path, from query to key to file name; the input
// is two queries split at a line feed. A file name is one path component
// that names a plain file on every system, never a Windows device, and two
// keys get names that differ also where case is ignored. The halves are
// taken as keys of their own bytes too, for keys the fuzzer would seldom
// spell in base64url.
#include <algorithm>
#include <array>
#include <string>

#include "fuzz/check.h"
#include "internal/base/ascii.h"
#include "tools/devserver/key_name.h"

namespace {

bool isDeviceName(std::string_view name) {
  std::string stem = base::AsciiLower(name.substr(0, name.find('.')));
  static const std::array<std::string_view, 4> plain = {"con", "prn", "aux", "nul"};
  if (std::find(plain.begin(), plain.end(), stem) != plain.end()) return true;
  return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) &&
         stem[3] >= '0' && stem[3] <= '9';
}

void checkName(const std::string& name) {
  FUZZ_CHECK(!name.empty() && name.size() <= 255);
  FUZZ_CHECK(name != "." && name != "..");
  FUZZ_CHECK(!name.ends_with('.') && !name.ends_with(' '));
  FUZZ_CHECK(std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '.' || c == '~';
  }));
  FUZZ_CHECK(!isDeviceName(name));
  FUZZ_CHECK(!devserver::IsEarlierFileName(name));
}

void checkApart(std::string_view first, std::string_view second) {
  std::string a = devserver::FileNameForKey(first), b = devserver::FileNameForKey(second);
  checkName(a);
  checkName(b);
  FUZZ_CHECK((first == second) == (base::AsciiLower(a) == base::AsciiLower(b)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = fuzz::text(data, size);
  auto newline = input.find('\n');
  std::string_view first = input.substr(0, newline);
  std::string_view second = newline == std::string_view::npos ? "" : input.substr(newline + 1);
  checkApart(first, second);
  auto firstKey = devserver::KeyFromQuery(first);
  auto secondKey = devserver::KeyFromQuery(second);
  if (firstKey && secondKey) checkApart(*firstKey, *secondKey);
  return 0;
}

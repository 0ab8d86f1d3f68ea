// Value files of set-array and set-map, merged into what --value gave. The
// input is the --value occurrences, one a line, a NUL, and the file; the
// first byte picks the command. set-array: the file's array replaces the
// values, a null element keeping the --value element at its place (or the
// empty text); set-map: the file's members overlay the --value entries. A
// null document makes the value absent, and a file that fails to decode
// leaves the value as --value gave it.
#include <string>

#include "fuzz/check.h"
#include "internal/shell/option.h"
#include "pkg/secretsclient/json.h"

namespace {

using secretsclient::StringList;
using secretsclient::StringMap;

// The elements that the file's array sets to null, found by decoding it over
// values that no file element can equal.
std::vector<bool> nullElements(std::string_view file, std::size_t count) {
  StringList marks(std::vector<std::string>{});
  for (std::size_t i = 0; i < count; ++i) marks->push_back("\xff null " + std::to_string(i));
  std::vector<bool> isNull(count);
  if (secretsclient::DecodeStringArrayInto(file, marks) && marks) {
    for (std::size_t i = 0; i < count; ++i) isNull[i] = (*marks)[i].starts_with("\xff null ");
  }
  return isNull;
}

void checkArray(const std::vector<std::string_view>& occurrences, std::string_view file) {
  shell::OptionSet options;
  StringList values;
  auto& option = shell::DefineStringArray(options, "value", "v", values, std::nullopt, "");
  for (std::size_t i = 0; i < occurrences.size(); ++i) (void)option.Set(occurrences[i], i == 0);
  const StringList given = values;
  auto merged = secretsclient::DecodeStringArrayInto(file, values);
  auto alone = secretsclient::DecodeStringArray(file);
  FUZZ_CHECK(merged.has_value() == alone.has_value());
  if (!merged || !*alone) {
    FUZZ_CHECK(values == (merged ? StringList() : given));
    return;
  }
  FUZZ_CHECK(values && values->size() == (*alone)->size());
  std::vector<bool> isNull = nullElements(file, values->size());
  for (std::size_t i = 0; i < values->size(); ++i) {
    std::string expected = (**alone)[i];
    if (isNull[i]) expected = given && i < given->size() ? (*given)[i] : "";
    FUZZ_CHECK((*values)[i] == expected);
  }
}

void checkMap(const std::vector<std::string_view>& occurrences, std::string_view file) {
  shell::OptionSet options;
  StringMap values;
  auto& option = shell::DefineStringMap(options, "value", "v", values, std::nullopt, "");
  for (std::size_t i = 0; i < occurrences.size(); ++i) (void)option.Set(occurrences[i], i == 0);
  const StringMap given = values;
  auto merged = secretsclient::DecodeStringMapInto(file, values);
  auto alone = secretsclient::DecodeStringMap(file);
  FUZZ_CHECK(merged.has_value() == alone.has_value());
  if (!merged || !*alone) {
    FUZZ_CHECK(values == (merged ? StringMap() : given));
    return;
  }
  std::map<std::string, std::string> expected =
      given.value_or(std::map<std::string, std::string>{});
  for (const auto& [key, value] : **alone) expected[key] = value;
  FUZZ_CHECK(values == StringMap(expected));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view input = fuzz::text(data + 1, size - 1);
  std::size_t nul = input.find('\0');
  if (nul == std::string_view::npos) return 0;
  std::vector<std::string_view> occurrences;
  if (nul > 0) occurrences = fuzz::split(input.substr(0, nul), '\n');
  std::string_view file = input.substr(nul + 1);
  if (data[0] % 2 == 0) {
    checkArray(occurrences, file);
  } else {
    checkMap(occurrences, file);
  }
  return 0;
}

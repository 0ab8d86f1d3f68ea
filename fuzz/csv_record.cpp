// The comma-separated record, and the list and map options that read one:
// a record that reads is written again and reads back the same, except a
// record of one empty field, which is written as an empty line and so reads
// as no record.
#include "fuzz/check.h"
#include "internal/shell/csv.h"
#include "internal/shell/option.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = fuzz::text(data, size);
  shell::OptionSet options;
  shell::StringList list;
  shell::StringMap map;
  (void)shell::DefineStringArray(options, "list", "", list, std::nullopt, "").Set(input, true);
  (void)shell::DefineStringMap(options, "map", "", map, std::nullopt, "").Set(input, true);

  auto fields = shell::ReadRecord(input);
  if (!fields || (fields->size() == 1 && fields->front().empty())) return 0;
  auto again = shell::ReadRecord(shell::WriteRecord(*fields));
  FUZZ_CHECK(again && *again == *fields);
  return 0;
}

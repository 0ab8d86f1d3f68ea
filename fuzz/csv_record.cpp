// The comma-separated record of the map option: a record that reads is
// written again and reads back the same, except a record of one empty field,
// which is written as an empty line and so reads as no record.
#include "fuzz/check.h"
#include "internal/shell/csv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto fields = shell::ReadRecord(fuzz::text(data, size));
  if (!fields || (fields->size() == 1 && fields->front().empty())) return 0;
  auto again = shell::ReadRecord(shell::WriteRecord(*fields));
  FUZZ_CHECK(again && *again == *fields);
  return 0;
}

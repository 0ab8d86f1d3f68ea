// PEM blocks: every block the reader yields is written again and read back
// the same.
#include "pkg/pki/pem.h"

#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pki::PemReader reader(fuzz::text(data, size));
  while (auto block = reader.Next()) {
    auto again = pki::FirstPemBlock(pki::EncodePem(block->label, block->bytes));
    FUZZ_CHECK(again && again->label == block->label && again->bytes == block->bytes);
  }
  return 0;
}

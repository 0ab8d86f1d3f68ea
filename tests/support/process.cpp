/*
 * Reads and writes whole files byte for byte and removes temporary folders, using only the
 * standard library, so the same code serves each system.
 */
#include "tests/support/process.h"

#include <fstream>
#include <sstream>

namespace testsupport {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream data;
  // A file that cannot be opened gives an empty string, just like an empty file.
  data << in.rdbuf();
  return data.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have taken the owner's rights to the folder away, and without them its entries
  // cannot be removed. Errors are dropped, as a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace testsupport

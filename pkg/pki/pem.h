// PEM text: the writer of RFC 7468 files and the lenient block reader.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pki {

struct PemBlock {
  std::string label;
  std::string bytes;        // the decoded DER
  bool hasHeaders = false;  // "key: value" lines stood before the base64 text
};

/// Yields the PEM blocks of a text one after another, leniently: text
/// between blocks is skipped, and a malformed block is passed over with the
/// search going on after its begin line.
class PemReader {
 public:
  explicit PemReader(std::string_view data) : rest_(data) {}
  std::optional<PemBlock> Next();

 private:
  std::string_view rest_;
};

/// The first block of `data` that passes, if any.
std::optional<PemBlock> FirstPemBlock(std::string_view data);

/// The begin line, the base64 of `der` in lines of 64, and the end line,
/// each ending in a line feed.
std::string EncodePem(std::string_view label, std::string_view der);

}  // namespace pki

// One comma-separated record by RFC 4180 rules, as the map option reads and
// writes its pairs.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"

namespace shell {

/// Reads the first record of `text`: fields separated by commas, a field may
/// be enclosed in double quotes with "" standing for one quote, and the record
/// ends at the first line break outside quotes. Blank lines before it are
/// skipped. A malformed record gives "parse error on line %d, column %d: %v".
base::Result<std::vector<std::string>> ReadRecord(std::string_view text);

/// Writes `fields` as one record without a line end, quoting a field that
/// holds a comma, a quote or a line break or that begins with a space or tab.
std::string WriteRecord(std::span<const std::string> fields);

}  // namespace shell

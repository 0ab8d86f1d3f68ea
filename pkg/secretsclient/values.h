// The values of the secrets service besides plain text: arrays and maps of
// texts, each of which may be absent.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace secretsclient {

/// An array value; nullopt is the absent value (JSON null), kept apart from [].
using StringList = std::optional<std::vector<std::string>>;
/// A map value; nullopt is the absent value (JSON null), kept apart from {}.
using StringMap = std::optional<std::map<std::string, std::string>>;

}  // namespace secretsclient

// The wire form of a secret key and the file name a stored secret gets.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace devserver {

/// Checks that `text` is the unpadded base64url encoding of some bytes, in its
/// one canonical form (unused trailing bits zero), so that two texts never name
/// the same key.
bool IsCanonicalBase64Url(std::string_view text);

/// Finds the value of the one "key" parameter of a query ("a=1&key=YQ").
/// Gives nothing when it is missing, repeated or not canonical base64url.
std::optional<std::string> KeyFromQuery(std::string_view query);

/// The file name of a key's secret: the base64url text itself, "=empty" for
/// the empty key, and "~" plus the SHA-256 of the text for texts too long
/// for a file name. '=' and '~' never occur in an unpadded base64url text,
/// and neither do '/' or '.', so no name can escape the folder or collide.
std::string FileNameForKey(const std::string& key);

}  // namespace devserver

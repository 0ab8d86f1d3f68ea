// The wire form of a secret key and the file name a stored secret gets.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace devserver {

/// Finds the one "key" parameter of a query ("a=1&key=YQ") and gives the
/// key's bytes ("a"). Gives nothing when the parameter is missing, repeated,
/// or not the unpadded base64url of some bytes in its one canonical form
/// (unused trailing bits zero), so that two texts never name the same key.
std::optional<std::string> KeyFromQuery(std::string_view query);

/// The file name of the secret of the key `key` (its bytes): their lower-case
/// hexadecimal and ".secret" ("616161.secret" for "aaa", ".secret" for the
/// empty key), or "~", the SHA-256 of the bytes in hexadecimal and ".secret"
/// where the hexadecimal would pass 200 characters. The names hold only
/// 0-9, a-f, '~' and '.', so they differ even where case is ignored, and
/// none is a device name of Windows (CON, NUL, COM1, ...).
std::string FileNameForKey(std::string_view key);

/// Whether `name` is a file name that earlier versions gave a secret: the
/// key's base64url text, "=empty", or "~" and 64 hexadecimal digits.
bool IsEarlierFileName(std::string_view name);

}  // namespace devserver

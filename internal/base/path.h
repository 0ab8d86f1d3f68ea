// Lexical paths with "/" as the only separator; the file system is never asked.
#pragma once

#include <string>
#include <string_view>

namespace base {

/// Cleans a slash path lexically: runs of "/" become one, "." elements go,
/// ".." removes the element before it (unless that is ".." too; "/.." at the
/// root becomes "/"), and a trailing "/" goes. The empty path becomes ".".
std::string CleanSlashPath(std::string_view path);

/// Joins two parts with "/" and cleans the result. An empty part is left out;
/// two empty parts give "".
std::string JoinSlashPath(std::string_view first, std::string_view second);

}  // namespace base

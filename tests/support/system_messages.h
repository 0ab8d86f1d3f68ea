// The system's own texts that end the programs' file messages, so that a test
// states each message once for every system.
#pragma once

#include <string>

namespace testsupport {

/// The reason given for a file that does not exist.
std::string NoSuchFileReason();
/// The reason given for a file in a folder that does not exist (the same text
/// as NoSuchFileReason() on POSIX systems).
std::string NoSuchFolderReason();
/// The reason given when an exclusive creation finds the file there.
std::string FileExistsReason();
/// The reason given for a write to a full disk.
std::string DiskFullReason();

/// The message for a file that does not exist: "open PATH: REASON".
std::string MissingFileMessage(const std::string& path);
/// The message for a folder read as a file: POSIX systems open the folder and
/// fail to read it, Windows refuses to open it.
std::string FolderAsFileMessage(const std::string& path);

}  // namespace testsupport

// Completion scripts for a program without a command tree, written from its
// usage text: the program cannot answer completion requests itself, so the
// scripts hold its options. The value of an option named FILE completes to
// files, DIR to folders, any other to nothing.
#pragma once

#include <string>
#include <string_view>

#include "internal/base/error.h"
#include "tools/docgen/usage_text.h"

namespace docgen {

/// The script for `shell` ("bash", "zsh" or "fish"). Besides the options of
/// `usage`, it offers -h and --help.
base::Result<std::string> UsageCompletionScript(std::string_view program, const ParsedUsage& usage,
                                                std::string_view shell);

}  // namespace docgen

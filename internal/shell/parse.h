// Parsing a command's options and positional arguments from its words.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"
#include "internal/shell/command.h"
#include "internal/shell/given_options.h"
#include "internal/shell/scan.h"

namespace shell {

/// Parses `words` against the command's merged set into `given` and returns
/// the positional arguments. The first error ends the parse.
base::Result<std::vector<std::string>> ParseOptions(const ShellCommand& command,
                                                    const std::vector<std::string>& words,
                                                    GivenOptions& given);

/// The same parse of words already scanned (Tokenize with the parse's rules).
base::Result<std::vector<std::string>> ApplyTokens(std::span<const Token> tokens,
                                                   GivenOptions& given);

/// One value for `option`; a value that its kind refuses gives "invalid
/// argument %q for %q flag: %v".
base::Result<void> ApplyValue(const ShellOption& option, std::string_view value,
                              GivenOptions& given);

}  // namespace shell

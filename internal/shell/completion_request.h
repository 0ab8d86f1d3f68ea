// The hidden completion request: the candidates for a partly typed command
// line, written for the completion scripts to read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"
#include "internal/shell/command.h"

namespace shell {

/// The request command's name, and its alias that asks for candidates
/// without descriptions.
inline constexpr std::string_view kRequestName = "__complete";
inline constexpr std::string_view kNoDescriptionsName = "__completeNoDesc";
/// Marks a candidate line as a hint for the user rather than a candidate.
inline constexpr std::string_view kHintPrefix = "_activeHelp_ ";
/// The prefix of the completion variables shared by every program on this
/// shell: one variable switches them all.
inline constexpr std::string_view kSharedPrefix = "CLISHELL";

/// The action of the request command. `args` are the words before the cursor
/// followed by the current word. Prints one candidate per line and ":" plus
/// the directive on the run's out, a summary line (and any error) on its err;
/// the request itself never fails.
base::Result<void> AnswerCompletionRequest(RunContext& run, const std::vector<std::string>& args);

/// The name of a program's completion variable: rootName + "_" + suffix in
/// upper case, with every character other than A-Z, 0-9 and "_" as "_".
std::string CompletionVariable(std::string_view rootName, std::string_view suffix);

}  // namespace shell

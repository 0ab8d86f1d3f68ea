// Running a command line against a command tree.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "internal/base/error.h"
#include "internal/shell/command.h"
#include "internal/shell/run_context.h"

namespace shell {

struct ExecuteResult {
  const ShellCommand* command = nullptr;  // the chosen command, or where resolution stopped
  std::optional<base::Error> error;
};

/// Resolves `args` (the process arguments without the program path) on the
/// root of `command`'s finished tree (FinishTree), parses, checks and runs the
/// chosen command in the fresh context `run`, printing help on its output and
/// the error report on its error stream. Changes no command of the tree.
/// Returns the first error unchanged so that the caller can print it again;
/// none after help. An unfinished tree is a programming error: base::Stop
/// "command tree not finished".
ExecuteResult ExecuteChosen(const ShellCommand& command, const std::vector<std::string>& args,
                            RunContext& run);

}  // namespace shell

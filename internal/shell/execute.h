// Running a command line against a command tree.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "internal/base/error.h"
#include "internal/base/platform.h"
#include "internal/shell/command.h"

namespace shell {

struct ExecuteResult {
  ShellCommand* command = nullptr;  // the chosen command, or where resolution stopped
  std::optional<base::Error> error;
};

/// Resolves `args` (the process arguments without the program path) on the
/// root of `command`'s finished tree (FinishTree), parses, checks and runs the
/// chosen command, printing help on `out` and the error report on `err`.
/// Changes no command of the tree. Returns the first error unchanged so that
/// the caller can print it again; none after help. An unfinished tree is a
/// programming error: base::Stop "command tree not finished".
ExecuteResult ExecuteChosen(ShellCommand& command, const std::vector<std::string>& args,
                            std::ostream& out, std::ostream& err,
                            base::Environment environment = base::ProcessEnvironment());

}  // namespace shell

// One run of a command line: what the shell hands the chosen command.
#pragma once

#include <ostream>

#include "internal/base/platform.h"
#include "internal/shell/command.h"
#include "internal/shell/resolve.h"

namespace shell {

/// The streams and the environment of one run, the built-in commands its
/// words make visible and the resolution of its words. The program's option
/// values are not here: the program owns them next to its tree.
struct RunContext {
  std::ostream& out;
  std::ostream& err;
  base::Environment environment;
  Visibility visibility;
  Resolution chosen;  // the chosen command and the names it was called by

  ShellCommand& Command() const { return *chosen.command; }
  ShellCommand& Root() const { return chosen.command->Root(); }
};

}  // namespace shell

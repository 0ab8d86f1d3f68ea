// One run of a command line: what the shell hands the chosen command.
#pragma once

#include <ostream>
#include <utility>

#include "internal/base/platform.h"
#include "internal/shell/command.h"
#include "internal/shell/given_options.h"
#include "internal/shell/resolve.h"

namespace shell {

/// The streams and the environment of one run, what its words gave the
/// options and, once ExecuteChosen has resolved the words, the built-in
/// commands the run sees and the chosen command. A context serves one run.
struct RunContext {
  RunContext(std::ostream& output, std::ostream& errors,
             base::Environment variables = base::ProcessEnvironment())
      : out(output), err(errors), environment(std::move(variables)) {}

  std::ostream& out;
  std::ostream& err;
  base::Environment environment;
  GivenOptions options;
  Visibility visibility;
  Resolution chosen;  // the chosen command and the names it was called by

  const ShellCommand& Command() const { return *chosen.command; }
  const ShellCommand& Root() const { return chosen.command->Root(); }
};

/// The run of a program whose command tree is built for it: the program's
/// options are bound to `values`, which live and die with the run.
template <class Values>
struct ProgramRun : RunContext {
  using RunContext::RunContext;
  Values values;
};

}  // namespace shell

// The root command of certloom and the program's entry.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "internal/base/platform.h"
#include "internal/clis/certloom/generate.h"
#include "internal/shell/command.h"

namespace certloom {

/// The whole finished command tree, registered in order: generate, then ca,
/// client-cert and server-cert under it, their options bound to `options`,
/// which must outlive it.
std::unique_ptr<shell::ShellCommand> newRootCommand(GenerateOptions& options);

/// Runs one command line (without the program path) and returns the exit
/// status: 0, or 1 after an error value, which the shell has reported and
/// which is then printed once more on `err`. A stop is not caught. The
/// actions read the time from `clock`.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const base::Environment& env, Clock clock = systemClock());

/// The program: arms the stop report (message and stack trace on standard
/// error, exit status 2), runs the process's command line and ends the
/// process with the status of run().
[[noreturn]] void Execute(int argc, char** argv);

}  // namespace certloom

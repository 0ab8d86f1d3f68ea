// The root command of keyvane and the program's whole run.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "internal/base/platform.h"
#include "internal/clis/keyvane/values.h"
#include "internal/shell/command.h"

namespace keyvane {

/// The finished command tree: the root with the seven secret commands joined
/// in their order, their options bound to `values`, which must outlive it.
std::unique_ptr<shell::ShellCommand> newRootCommand(Values& values);

/// Runs the program on `args` (without the program path): loads the
/// configuration, then runs the command shell. A stop, or any other exception,
/// is printed on `out`; an error value from the shell is printed once more on
/// `err`. Returns the exit status: 0 on success, 1 otherwise.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const base::Environment& env);

/// The program: run() on the process arguments and standard streams; returns
/// only after a successful run, otherwise ends the process with status 1.
void Execute(int argc, char** argv);

}  // namespace keyvane

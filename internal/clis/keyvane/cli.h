// What every secret command shares: building the client and printing a result.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"
#include "internal/clis/keyvane/config.h"
#include "internal/shell/command.h"
#include "internal/shell/run_context.h"
#include "pkg/secretsclient/cli.h"

namespace keyvane {

/// What one run of keyvane reads: the loaded configuration and the option
/// values of the set commands. The run's context holds them
/// (shell::ProgramRun), and the tree built for the run binds its options to
/// these members.
struct Values {
  Config config;
  shell::StringList arrayValue;  // set-array --value: absent until first given
  std::string arrayValueFile;    // set-array --value-file: empty means no file
  shell::StringMap mapValue;     // set-map --value: absent until first given
  std::string mapValueFile;      // set-map --value-file: empty means no file
};

/// A secret command's action: the run, the program's values and the
/// positional arguments, whose count the command's rule has checked.
using SecretAction = base::Result<void> (*)(shell::RunContext& run, Values& values,
                                            const std::vector<std::string>& args);

/// Adds a secret command to `root`: its use line is its name, its one-line
/// description `description`, and it takes exactly `argCount` positional
/// arguments; its action gets `values`.
shell::ShellCommand& addSecretCommand(shell::ShellCommand& root, Values& values,
                                      std::string_view name, std::string_view description,
                                      int argCount, SecretAction action);

/// Builds the client from `config`. A failure is raised as a stop.
std::unique_ptr<secretsclient::Client> getClient(const Config& config);

/// Writes `text` and a line end to the run's output and flushes it. A failed
/// write (a full disk, a closed descriptor) is an error value, so that a lost
/// result never ends the run with success.
base::Result<void> writeResult(shell::RunContext& run, std::string_view text);

/// The same for a result that `produce` makes piece by piece, handing each
/// piece to the function it is given, so that a big result is never whole in
/// memory.
using WritePiece = std::function<void(std::string_view)>;
base::Result<void> writeResultInPieces(shell::RunContext& run,
                                       const std::function<void(const WritePiece&)>& produce);

}  // namespace keyvane

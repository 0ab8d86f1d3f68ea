// What every secret command shares: building the client and printing a result.
#pragma once

#include <memory>
#include <string_view>

#include "internal/base/error.h"
#include "internal/shell/command.h"
#include "pkg/secretsclient/cli.h"

namespace keyvane {

/// Adds a secret command to `root`: its use line is its name, its one-line
/// description `description`, and it takes exactly `argCount` positional
/// arguments.
shell::ShellCommand& addSecretCommand(shell::ShellCommand& root, std::string_view name,
                                      std::string_view description, int argCount,
                                      shell::CommandFunc action);

/// Builds the client from loadedConfig. A failure is raised as a stop.
std::unique_ptr<secretsclient::Client> getClient();

/// Writes `text` and a line end to the command's output and flushes it. A
/// failed write (a full disk, a closed descriptor) is an error value, so that
/// a lost result never ends the run with success.
base::Result<void> writeResult(shell::ShellCommand& command, std::string_view text);

}  // namespace keyvane

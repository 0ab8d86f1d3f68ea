// `generate ca`: a self-signed certificate authority.
#pragma once

#include <string>
#include <vector>

#include "internal/base/error.h"
#include "internal/shell/command.h"

namespace certloom {

void addGenerateCaCommand(shell::ShellCommand& generate);

base::Result<void> generateCA(shell::ShellCommand& command, const std::vector<std::string>& args);

}  // namespace certloom

// `generate server-cert`: a leaf for the side that accepts a mutual-TLS connection.
#pragma once

#include <string>
#include <vector>

#include "internal/base/error.h"
#include "internal/shell/command.h"

namespace certloom {

void addGenerateServerCertCommand(shell::ShellCommand& generate);

base::Result<void> generateServerCert(shell::ShellCommand& command,
                                      const std::vector<std::string>& args);

}  // namespace certloom

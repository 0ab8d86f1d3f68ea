// `generate client-cert`: a leaf for the side that opens a mutual-TLS connection.
#pragma once

#include <string>
#include <vector>

#include "internal/base/error.h"
#include "internal/shell/command.h"

namespace certloom {

void addGenerateClientCertCommand(shell::ShellCommand& generate);

base::Result<void> generateClientCert(shell::ShellCommand& command,
                                      const std::vector<std::string>& args);

}  // namespace certloom

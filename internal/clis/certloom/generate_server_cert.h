// `generate server-cert`: a leaf for the side that accepts a mutual-TLS connection.
#pragma once

#include "internal/base/error.h"
#include "internal/clis/certloom/generate.h"
#include "internal/shell/command.h"

namespace certloom {

/// Adds the command under `generate`, its options bound to `options`.
void addGenerateServerCertCommand(shell::ShellCommand& generate, GenerateOptions& options);

/// Makes a key and a server leaf certificate named by `options` for its IP
/// addresses and DNS names, signed by the CA files it names, and writes both
/// artifact files. An IP address text that does not parse is refused before any
/// key is made.
base::Result<void> generateServerCert(const GenerateOptions& options);

}  // namespace certloom

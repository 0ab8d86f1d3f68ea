// `generate client-cert`: a leaf for the side that opens a mutual-TLS connection.
#pragma once

#include "internal/base/error.h"
#include "internal/clis/certloom/generate.h"
#include "internal/shell/command.h"

namespace certloom {

/// Adds the command under `generate`, its options bound to `options`.
void addGenerateClientCertCommand(shell::ShellCommand& generate, GenerateOptions& options);

/// Makes a key and a client leaf certificate named by `options`, signed by the CA
/// files it names, and writes both artifact files.
base::Result<void> generateClientCert(const GenerateOptions& options);

}  // namespace certloom

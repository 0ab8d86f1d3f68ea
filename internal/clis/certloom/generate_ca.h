// `generate ca`: a self-signed certificate authority.
#pragma once

#include "internal/base/error.h"
#include "internal/clis/certloom/generate.h"
#include "internal/shell/command.h"

namespace certloom {

/// Adds `ca` under `generate`, its options bound to `options`.
void addGenerateCaCommand(shell::ShellCommand& generate, GenerateOptions& options);

/// Makes a key and a self-signed CA certificate named by `options` (valid for
/// 10 years from the options' clock) and writes both artifact files.
base::Result<void> generateCA(const GenerateOptions& options);

}  // namespace certloom

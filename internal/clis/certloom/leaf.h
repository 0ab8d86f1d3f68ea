// What the two leaf commands share: their options and the steps from the CA
// files to the written artifacts.
#pragma once

#include "internal/base/error.h"
#include "internal/clis/certloom/certificate_builder.h"
#include "internal/clis/certloom/generate.h"
#include "internal/shell/command.h"

namespace certloom {

/// Defines --ca, --ca-key and --common-name, bound to `options`, on the leaf
/// command's local options.
void defineLeafOptions(shell::ShellCommand& command, GenerateOptions& options);

/// Reads the CA files first (certificate, then key), then calls `prepare`,
/// which may refuse the options before any key is made; then makes the key,
/// the serial number and the validity (1 year from the options' clock),
/// builds and writes the leaf.
using PrepareLeaf = std::function<base::Result<void>(CertificateProfile& profile)>;
base::Result<void> generateLeaf(const GenerateOptions& options, Role role,
                                const PrepareLeaf& prepare);

}  // namespace certloom

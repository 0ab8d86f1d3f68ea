#include "internal/clis/certloom/generate_client_cert.h"

#include "internal/clis/certloom/leaf.h"

namespace certloom {

void addGenerateClientCertCommand(shell::ShellCommand& generate, GenerateOptions& options) {
  defineLeafOptions(
      addGenerateLeaf(generate, options, "client-cert",
                      "Generate a leaf client certificate and private key", generateClientCert),
      options);
}

base::Result<void> generateClientCert(const GenerateOptions& options) {
  return generateLeaf(options, Role::Client,
                      [](CertificateProfile&) -> base::Result<void> { return {}; });
}

}  // namespace certloom

#include "internal/clis/certloom/generate_client_cert.h"

#include <memory>

#include "internal/clis/certloom/leaf.h"

namespace certloom {

void addGenerateClientCertCommand(shell::ShellCommand& generate) {
  auto command = std::make_unique<shell::ShellCommand>();
  command->use = "client-cert";
  command->shortDescription = "Generate a leaf client certificate and private key";
  command->action = generateClientCert;
  defineLeafOptions(shell::AddChild(generate, std::move(command)));
}

base::Result<void> generateClientCert(shell::ShellCommand&, const std::vector<std::string>&) {
  return generateLeaf(Role::Client, [](CertificateProfile&) -> base::Result<void> { return {}; });
}

}  // namespace certloom

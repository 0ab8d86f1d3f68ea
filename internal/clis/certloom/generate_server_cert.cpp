#include "internal/clis/certloom/generate_server_cert.h"

#include <memory>

#include "internal/clis/certloom/generate.h"
#include "internal/clis/certloom/leaf.h"

namespace certloom {

void addGenerateServerCertCommand(shell::ShellCommand& generate) {
  auto command = std::make_unique<shell::ShellCommand>();
  command->use = "server-cert";
  command->shortDescription = "Generate a leaf server certificate and private key";
  command->action = generateServerCert;
  auto& server = shell::AddChild(generate, std::move(command));
  defineLeafOptions(server);
  auto& local = shell::LocalOptions(server);
  shell::DefineStringArray(local, "ips", "", options().ips, std::vector<std::string>{},
                           "IP Addresses that the cert will bind");
  shell::DefineStringArray(local, "dns-names", "", options().dnsNames, std::vector<std::string>{},
                           "DNS names that the cert will bind");
  shell::RequireOneOf(server, {"ips", "dns-names"});
}

base::Result<void> generateServerCert(shell::ShellCommand&, const std::vector<std::string>&) {
  return generateLeaf(Role::Server, [](CertificateProfile& profile) -> base::Result<void> {
    for (const auto& text : options().ips.value_or(std::vector<std::string>{})) {
      auto address = parseIpAddress(text);
      if (!address) return base::Fail("ip " + text + " is invalid");
      profile.ips.push_back(*address);
    }
    profile.dnsNames = options().dnsNames.value_or(std::vector<std::string>{});
    return {};
  });
}

}  // namespace certloom

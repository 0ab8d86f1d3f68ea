#include "internal/clis/certloom/generate_server_cert.h"

#include "internal/clis/certloom/generate.h"
#include "internal/clis/certloom/leaf.h"

namespace certloom {

void addGenerateServerCertCommand(shell::ShellCommand& generate, GenerateOptions& options) {
  auto& server =
      addGenerateLeaf(generate, options, "server-cert",
                      "Generate a leaf server certificate and private key", generateServerCert);
  defineLeafOptions(server, options);
  auto& local = shell::LocalOptions(server);
  shell::DefineStringArray(local, "ips", "", options.ips, std::vector<std::string>{},
                           "IP Addresses that the cert will bind");
  shell::DefineStringArray(local, "dns-names", "", options.dnsNames, std::vector<std::string>{},
                           "DNS names that the cert will bind");
  shell::RequireOneOf(server, {"ips", "dns-names"});
}

base::Result<void> generateServerCert(const GenerateOptions& options) {
  auto addNames = [&](CertificateProfile& profile) -> base::Result<void> {
    for (const auto& text : options.ips.value_or(std::vector<std::string>{})) {
      auto address = parseIpAddress(text);
      if (!address) return base::Fail("ip " + text + " is invalid");
      profile.ips.push_back(*address);
    }
    profile.dnsNames = options.dnsNames.value_or(std::vector<std::string>{});
    return {};
  };
  return generateLeaf(options, Role::Server, addNames);
}

}  // namespace certloom

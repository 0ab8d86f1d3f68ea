#include "internal/clis/certloom/generate_ca.h"

#include <memory>

#include "internal/clis/certloom/certificate_builder.h"
#include "internal/clis/certloom/generate.h"
#include "pkg/pki/cert.h"
#include "pkg/pki/key.h"

namespace certloom {

void addGenerateCaCommand(shell::ShellCommand& generate) {
  auto command = std::make_unique<shell::ShellCommand>();
  command->use = "ca";
  command->shortDescription = "Generate a Certificate Authority";
  command->action = generateCA;
  auto& ca = shell::AddChild(generate, std::move(command));
  auto& local = shell::LocalOptions(ca);
  shell::DefineString(local, "common-name", "", options().commonName, "", "Common Name for the CA");
  shell::MarkRequired(local, "common-name");
}

base::Result<void> generateCA(shell::ShellCommand&, const std::vector<std::string>&) {
  pki::EvpPkeyPtr key = pki::NewKey();
  CertificateProfile profile;
  profile.role = Role::CA;
  profile.commonName = options().commonName;
  profile.serial = pki::NewCertSerialNumber();
  Validity validity = readValidity(actionClock(), 10);
  profile.notBefore = validity.notBefore;
  profile.notAfter = validity.notAfter;
  auto der = buildCertificate(profile, nullptr, *key, *key);
  if (!der) return base::Fail(der.error());
  return writeArtifacts(*der, *key);
}

}  // namespace certloom

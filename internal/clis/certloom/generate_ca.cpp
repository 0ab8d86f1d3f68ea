#include "internal/clis/certloom/generate_ca.h"

#include "internal/clis/certloom/certificate_builder.h"
#include "internal/clis/certloom/generate.h"
#include "pkg/pki/cert.h"
#include "pkg/pki/key.h"

namespace certloom {

void addGenerateCaCommand(shell::ShellCommand& generate, GenerateOptions& options) {
  auto& ca =
      addGenerateLeaf(generate, options, "ca", "Generate a Certificate Authority", generateCA);
  auto& local = shell::LocalOptions(ca);
  shell::DefineString(local, "common-name", "", options.commonName, "", "Common Name for the CA");
  shell::MarkRequired(local, "common-name");
}

base::Result<void> generateCA(const GenerateOptions& options) {
  pki::EvpPkeyPtr key = pki::NewKey();
  CertificateProfile profile;
  profile.role = Role::CA;
  profile.commonName = options.commonName;
  profile.serial = pki::NewCertSerialNumber();
  Validity validity = readValidity(options.clock, 10);
  profile.notBefore = validity.notBefore;
  profile.notAfter = validity.notAfter;
  auto der = buildCertificate(profile, nullptr, *key, *key);
  RETURN_IF_ERROR(der);
  return writeArtifacts(options, *der, *key);
}

}  // namespace certloom

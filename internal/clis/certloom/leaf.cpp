#include "internal/clis/certloom/leaf.h"

#include "internal/clis/certloom/generate.h"
#include "pkg/pki/cert.h"
#include "pkg/pki/key.h"

namespace certloom {

void defineLeafOptions(shell::ShellCommand& command, GenerateOptions& options) {
  auto& local = shell::LocalOptions(command);
  shell::DefineString(local, "ca", "", options.ca, "", "File for the CA that will sign the leaf");
  shell::MarkRequired(local, "ca");
  shell::MarkFileName(local, "ca");
  shell::DefineString(local, "ca-key", "", options.caKey, "",
                      "File for the CA private key that will sign the leaf");
  shell::MarkRequired(local, "ca-key");
  shell::MarkFileName(local, "ca-key");
  shell::DefineString(local, "common-name", "", options.commonName, "",
                      "Common Name for the leaf certificate");
  shell::MarkRequired(local, "common-name");
}

base::Result<void> generateLeaf(const GenerateOptions& options, Role role,
                                const PrepareLeaf& prepare) {
  auto caCertificate = pki::ParseCertFromFile(options.ca);
  RETURN_IF_ERROR(caCertificate);
  auto caKey = pki::ParseKeyFromFile(options.caKey);
  RETURN_IF_ERROR(caKey);

  CertificateProfile profile;
  profile.role = role;
  profile.commonName = options.commonName;
  if (auto prepared = prepare(profile); !prepared) return prepared;

  pki::EvpPkeyPtr key = pki::NewKey();
  profile.serial = pki::NewCertSerialNumber();
  Validity validity = readValidity(options.clock, 1);
  profile.notBefore = validity.notBefore;
  profile.notAfter = validity.notAfter;
  auto der = buildCertificate(profile, &*caCertificate, *key, **caKey);
  RETURN_IF_ERROR(der);
  return writeArtifacts(options, *der, *key);
}

}  // namespace certloom

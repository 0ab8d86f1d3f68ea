/*
 * Sets up the "generate" command with the options its subcommands share, and writes the
 * certificate and key files they produce. Parsing fills one GenerateOptions object, which each
 * leaf's action then receives.
 */
#include "internal/clis/certloom/generate.h"

#include <memory>

#include "internal/base/path.h"
#include "internal/clis/certloom/file_utils.h"
#include "internal/shell/run_context.h"
#include "pkg/pki/key.h"
#include "pkg/pki/pem.h"

namespace certloom {

// The options are persistent, so they apply to the subcommands too. They are bound to fields of
// `options`, which must outlive the command tree.
shell::ShellCommand& addGenerateCommand(shell::ShellCommand& root, GenerateOptions& options) {
  auto command = std::make_unique<shell::ShellCommand>();
  command->use = "generate";
  command->shortDescription = "Generate pki resources (cas/keys/certs)";
  auto& generate = shell::AddChild(root, std::move(command));
  auto& persistent = shell::PersistentOptions(generate);
  shell::DefineString(persistent, "name", "n", options.name, "",
                      "name of the artifact being generated");
  shell::MarkRequired(persistent, "name");
  shell::DefineString(
      persistent, "output-dir", "", options.outputDir, ".",
      "output directory for artifacts produced by this command, defaults to the current directory");
  shell::MarkDirectory(persistent, "output-dir");
  return generate;
}

shell::ShellCommand& addGenerateLeaf(shell::ShellCommand& generate, const GenerateOptions& options,
                                     std::string_view name, std::string_view description,
                                     GenerateAction action) {
  auto command = std::make_unique<shell::ShellCommand>();
  command->use = std::string(name);
  command->shortDescription = std::string(description);
  // `options` is captured by reference because its values are only known after parsing, long after
  // this lambda is made; a copy would hold the defaults. `action` is captured by value.
  command->action = [&options, action](shell::RunContext&, const std::vector<std::string>&) {
    return action(options);
  };
  return shell::AddChild(generate, std::move(command));
}

// Writes the certificate first and the key only if that worked. An existing file at either path is
// an error, so nothing is overwritten; if the key fails, the new certificate stays.
base::Result<void> writeArtifacts(const GenerateOptions& values, std::string_view certificateDer,
                                  const EVP_PKEY& key) {
  std::string certificatePath = base::JoinSlashPath(values.outputDir, values.name + ".crt");
  auto written =
      createFileWith(certificatePath, pki::EncodePem("CERTIFICATE", certificateDer), 0644);
  if (!written) return written;
  std::string keyPath = base::JoinSlashPath(values.outputDir, values.name + ".key");
  std::string keyText = pki::MarshalKeyToPEM(key);
  // The private key is readable and writable by its owner alone, unlike the public certificate
  // with 0644.
  return createFileWith(keyPath, keyText, 0600);
}

}  // namespace certloom

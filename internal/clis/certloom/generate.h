// The `generate` command, the option values its subcommands share, and the
// writing of a run's two artifact files.
#pragma once

#include <openssl/types.h>

#include <string>
#include <string_view>

#include "internal/base/error.h"
#include "internal/clis/certloom/validity.h"
#include "internal/shell/command.h"

namespace certloom {

/// Option values, set by the command shell before an action runs. One
/// process runs one action, so the leaf commands share their variables.
struct GenerateOptions {
  std::string name;
  std::string outputDir;
  std::string commonName;
  std::string ca;
  std::string caKey;
  shell::StringList ips;
  shell::StringList dnsNames;
};
GenerateOptions& options();

/// The clock the actions read; tests may replace it.
Clock& actionClock();

/// Adds `generate` under `root` with its persistent options and returns it.
shell::ShellCommand& addGenerateCommand(shell::ShellCommand& root);

/// Writes <output-dir>/<name>.crt (0644) and then <output-dir>/<name>.key (0600).
base::Result<void> writeArtifacts(std::string_view certificateDer, const EVP_PKEY& key);

}  // namespace certloom

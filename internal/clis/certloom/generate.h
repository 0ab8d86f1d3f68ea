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

/// Option values, set by the command shell before an action runs, and the
/// clock the actions read. One run runs one action, so the leaf commands
/// share their variables. The run's context holds them (shell::ProgramRun),
/// and the tree built for the run binds its options to these members.
struct GenerateOptions {
  std::string name;
  std::string outputDir;
  std::string commonName;
  std::string ca;
  std::string caKey;
  shell::StringList ips;
  shell::StringList dnsNames;
  Clock clock = systemClock();
};

/// The action of a command under `generate`: it reads only `options`.
using GenerateAction = base::Result<void> (*)(const GenerateOptions& options);

/// Adds `generate` under `root` with its persistent options bound to
/// `options` and returns it.
shell::ShellCommand& addGenerateCommand(shell::ShellCommand& root, GenerateOptions& options);

/// Adds the runnable command `name` under `generate`, whose action gets
/// `options`, and returns it for its own options.
shell::ShellCommand& addGenerateLeaf(shell::ShellCommand& generate, const GenerateOptions& options,
                                     std::string_view name, std::string_view description,
                                     GenerateAction action);

/// Writes <output-dir>/<name>.crt (0644) and then <output-dir>/<name>.key (0600).
base::Result<void> writeArtifacts(const GenerateOptions& options, std::string_view certificateDer,
                                  const EVP_PKEY& key);

}  // namespace certloom

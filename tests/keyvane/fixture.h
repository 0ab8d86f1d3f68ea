// A keyvane run in a controlled world: a configuration folder in a temporary
// user configuration folder (XDG_CONFIG_HOME, on Windows AppData), PKI made by
// certloom, and the dev server as the service.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/devserver.h"
#include "tests/support/process.h"

namespace keyvanetest {

namespace fs = std::filesystem;

/// One whole run: command line, both streams and the exit status. In the
/// expected texts "{cfg}" stands for the configuration folder as keyvane
/// writes it (joined with "/" on every system), "{work}" for
/// the working directory, and "{any}" for any text within one line (the
/// wording of messages that come from libraries).
struct Transcript {
  std::vector<std::string> args;
  std::string out;
  std::string err;
  int status = 0;
};

class KeyvaneTest : public testing::Test {
 public:
  /// Makes the CA, the server and the client certificates once per test binary.
  static void SetUpTestSuite();
  static const fs::path& pki() { return pkiDir_->path(); }

  /// Writes config.yaml and puts ca.crt, client.crt and client.key into the
  /// configuration folder.
  void SetUp() override;

  /// Starts the dev server with its secrets in dataDir() and writes a
  /// config.yaml whose api-base points at it, followed by `extra`.
  void startServer(const std::string& extra = "");
  /// The same with another server certificate and key.
  void startServerWith(const fs::path& certFile, const fs::path& keyFile,
                       const std::string& extra = "");
  testsupport::DevServer& server() { return *server_; }
  fs::path dataDir() const { return home_.path() / "data"; }
  /// The stored bytes of the secret named by the base64url key `wireKey`;
  /// nullopt when none is stored.
  std::optional<std::string> stored(const std::string& wireKey) const;

  fs::path configFolder() const { return home_.path() / "keyvane"; }
  std::string configFolderText() const { return home_.path().string() + "/keyvane"; }
  fs::path work() const { return work_.path(); }
  void writeConfig(const std::string& text) const;
  std::string expand(std::string text) const;

  testsupport::RunResult run(const std::vector<std::string>& args,
                             testsupport::RunOptions options = {}) const;
  /// The same run with keyvane started by `wrapper` (its program and
  /// arguments, keyvane's path and `args` following them).
  testsupport::RunResult runUnder(const std::vector<std::string>& wrapper,
                                  const std::vector<std::string>& args) const;
  /// Runs the transcript's command line and compares all of it.
  void expectTranscript(const Transcript& t) const;
  /// Whether `text` is `pattern` with its placeholders filled in.
  bool matches(const std::string& text, const std::string& pattern) const;

 private:
  static std::unique_ptr<testsupport::TempDir> pkiDir_;
  testsupport::TempDir home_;
  testsupport::TempDir work_;
  std::unique_ptr<testsupport::DevServer> server_;
};

/// Runs certloom with `args`; throws std::runtime_error when it fails.
void certloom(const std::vector<std::string>& args);

bool matchesIn(const KeyvaneTest* test, const std::string& text, const std::string& pattern);

/// The unpadded base64url form of a key, as the service names it.
std::string Base64Url(std::string_view bytes);

/// The usage text that the shell prints for a keyvane command after an error.
std::string usageOf(const std::string& command);

/// What a failed action leaves on standard error: the shell's report with the
/// usage, then the bare message.
std::string errorReport(const std::string& command, const std::string& message);

}  // namespace keyvanetest

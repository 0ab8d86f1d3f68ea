// Runs keyvane-devserver as a subprocess for the length of a test.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace testsupport {

struct DevServerOptions {
  std::filesystem::path binary;  // keyvane-devserver
  std::filesystem::path caFile;  // CA that client certificates must chain to
  std::filesystem::path certFile;
  std::filesystem::path keyFile;
  std::optional<std::filesystem::path> dataDir;  // nullopt: secrets in memory
  // POSIX only: limits the server runs under (RLIMIT_NOFILE and RLIMIT_AS,
  // set by prlimit), none when unset.
  std::optional<unsigned> openFileLimit = std::nullopt;
  std::optional<std::uint64_t> addressSpaceLimit = std::nullopt;  // bytes
};

/// Starts the server on 127.0.0.1 with a free port and waits for its
/// "listening on" line, which ends its start-up output; throws std::runtime_error (with the
/// server's standard error) when it does not come up. The destructor stops it: with SIGTERM on
/// POSIX systems, on Windows by closing its standard input.
class DevServer {
 public:
  explicit DevServer(const DevServerOptions& options);
  ~DevServer();
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;

  /// "https://127.0.0.1:PORT/", ready for config.yaml's api-base.
  std::string baseUrl() const;
  int port() const { return port_; }
  /// What the server printed before its "listening on" line: a config.yaml.
  const std::string& configHint() const { return configHint_; }
  /// Everything the server wrote on standard error so far: one
  /// METHOD "KEY" STATUS line per request, one "refused ..." line per
  /// refused TLS handshake.
  std::string log() const;
  /// Stops the server and waits; gives the exit status (128 + signal when
  /// killed). Later calls give the same status.
  int stop();

 private:
  // Per system: starts the server with standard output on a pipe and
  // standard error into log(), under the options' limits; reads its output
  // until holdsReadyLine; stops it and gives its status; lets go of the pipes.
  void start(std::vector<std::string> args, const DevServerOptions& options);
  std::string readStartupOutput(std::chrono::milliseconds timeout);
  static bool holdsReadyLine(const std::string& output);
  int stopProcess();
  void closePipes();

  TempDir logDir_;
  // A process id and descriptors, or Windows handles.
  std::intptr_t process_ = -1;
  std::intptr_t stdin_ = -1;
  std::intptr_t stdout_ = -1;
  int port_ = 0;
  std::string configHint_;
  std::optional<int> status_;
};

}  // namespace testsupport

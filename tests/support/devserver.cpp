#include "tests/support/devserver.h"

#include <stdexcept>

namespace testsupport {
namespace {

// Generous: a sanitizer build starts slowly on a busy machine.
constexpr auto kStartTimeout = std::chrono::seconds(30);
constexpr std::string_view kReadyPrefix = "listening on https://127.0.0.1:";

}  // namespace

DevServer::DevServer(const DevServerOptions& options) {
  std::vector<std::string> args = {"--ca", options.caFile.string(), "--cert",
                                   options.certFile.string(), "--key", options.keyFile.string(),
                                   "--address", "127.0.0.1", "--port", "0"};
  if (options.dataDir) {
    args.push_back("--data-dir");
    args.push_back(options.dataDir->string());
  }
  args.insert(args.begin(), options.binary.string());
  start(args);

  std::string line = readFirstLine(kStartTimeout);
  if (line.starts_with(kReadyPrefix) && line.ends_with("\n")) {
    port_ = std::stoi(line.substr(kReadyPrefix.size()));
  }
  if (port_ <= 0) {
    int status = stop();
    closePipes();
    throw std::runtime_error("dev server did not start (status " + std::to_string(status) +
                             "): " + line + log());
  }
}

DevServer::~DevServer() {
  stop();
  closePipes();
}

std::string DevServer::baseUrl() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

std::string DevServer::log() const { return ReadFile(logDir_.path() / "stderr"); }

int DevServer::stop() {
  if (!status_) status_ = stopProcess();
  return *status_;
}

}  // namespace testsupport

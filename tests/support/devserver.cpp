#include "tests/support/devserver.h"

#include <stdexcept>

namespace testsupport {
namespace {

// Generous: a sanitizer build starts slowly on a busy machine.
constexpr auto kStartTimeout = std::chrono::seconds(30);
constexpr std::string_view kReadyPrefix = "listening on https://127.0.0.1:";

// Where the ready line starts in `output`, npos when it is not there.
std::size_t readyLineStart(const std::string& output) {
  std::size_t at =
      output.starts_with(kReadyPrefix) ? 0 : output.find("\n" + std::string(kReadyPrefix));
  return at == 0 || at == std::string::npos ? at : at + 1;
}

}  // namespace

DevServer::DevServer(const DevServerOptions& options) {
  std::vector<std::string> args = {"--ca",      options.caFile.string(),
                                   "--cert",    options.certFile.string(),
                                   "--key",     options.keyFile.string(),
                                   "--address", "127.0.0.1",
                                   "--port",    "0"};
  if (options.dataDir) {
    args.push_back("--data-dir");
    args.push_back(options.dataDir->string());
  }
  args.insert(args.begin(), options.binary.string());
  start(std::move(args), options);

  std::string output = readStartupOutput(kStartTimeout);
  if (holdsReadyLine(output)) {
    std::size_t ready = readyLineStart(output);
    configHint_ = output.substr(0, ready);
    port_ = std::stoi(output.substr(ready + kReadyPrefix.size()));
  }
  if (port_ <= 0) {
    int status = stop();
    closePipes();
    throw std::runtime_error("dev server did not start (status " + std::to_string(status) +
                             "): " + output + log());
  }
}

DevServer::~DevServer() {
  stop();
  closePipes();
}

std::string DevServer::baseUrl() const {
  return "https://127.0.0.1:" + std::to_string(port_) + "/";
}

bool DevServer::holdsReadyLine(const std::string& output) {
  std::size_t ready = readyLineStart(output);
  return ready != std::string::npos && output.find('\n', ready) != std::string::npos;
}

std::string DevServer::log() const { return ReadFile(logDir_.path() / "stderr"); }

int DevServer::stop() {
  if (!status_) status_ = stopProcess();
  return *status_;
}

}  // namespace testsupport

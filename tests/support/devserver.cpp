#include "tests/support/devserver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace testsupport {
namespace {

// Generous: a sanitizer build starts slowly on a busy machine.
constexpr auto kStartTimeout = std::chrono::seconds(30);
constexpr std::string_view kReadyPrefix = "listening on https://127.0.0.1:";

// Reads from `fd` until a line end, the end of the stream or the deadline.
std::string readFirstLine(int fd) {
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (line.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd poller{fd, POLLIN, 0};
    if (poll(&poller, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[256];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<std::size_t>(n));
  }
  return line;
}

int waitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

DevServer::DevServer(const DevServerOptions& options) {
  std::vector<std::string> args = {options.binary.string(), "--ca", options.caFile.string(),
                                   "--cert", options.certFile.string(), "--key",
                                   options.keyFile.string(), "--address", "127.0.0.1",
                                   "--port", "0"};
  if (options.dataDir) {
    args.push_back("--data-dir");
    args.push_back(options.dataDir->string());
  }
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int outPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::string logPath = (logDir_.path() / "stderr").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(outPipe[1]);
  stdoutFd_ = outPipe[0];
  if (rc != 0) {
    close(stdoutFd_);
    throw std::runtime_error("cannot start " + args[0]);
  }

  std::string line = readFirstLine(stdoutFd_);
  if (line.starts_with(kReadyPrefix) && line.ends_with("\n")) {
    port_ = std::stoi(line.substr(kReadyPrefix.size()));
  }
  if (port_ <= 0) {
    int status = stop();
    close(stdoutFd_);
    throw std::runtime_error("dev server did not start (status " + std::to_string(status) +
                             "): " + line + log());
  }
}

DevServer::~DevServer() {
  stop();
  close(stdoutFd_);
}

std::string DevServer::baseUrl() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

std::string DevServer::log() const { return ReadFile(logDir_.path() / "stderr"); }

int DevServer::stop() {
  if (!status_) {
    kill(pid_, SIGTERM);
    status_ = waitFor(pid_);
  }
  return *status_;
}

}  // namespace testsupport

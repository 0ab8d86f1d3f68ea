/*
 * Starts the server with posix_spawn, gathers its standard output from a pipe until the ready line
 * shows up, and ends it with SIGTERM. start() leaves the process id in process_ and the pipe's
 * reading end in stdout_, and the other methods work from those two, so it has to run first.
 * Standard error takes another way: it goes straight into a file in logDir_, so nobody has to
 * drain it while the server runs.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <utility>

#include "tests/support/devserver.h"

extern char** environ;

namespace testsupport {

void DevServer::start(std::vector<std::string> args, const DevServerOptions& options) {
  std::vector<std::string> limits;
  if (options.openFileLimit) limits.push_back("--nofile=" + std::to_string(*options.openFileLimit));
  if (options.addressSpaceLimit) {
    limits.push_back("--as=" + std::to_string(*options.addressSpaceLimit));
  }
  // With an openFileLimit of 64 the command becomes /usr/bin/prlimit --nofile=64 -- SERVER ARGS.
  // The "--" keeps prlimit from reading the server's flags as its own, and prlimit then execs the
  // server, so the process id stays valid for kill and waitpid.
  if (!limits.empty()) {
    limits.insert(limits.begin(), "/usr/bin/prlimit");
    limits.push_back("--");
    args.insert(args.begin(), limits.begin(), limits.end());
  }
  std::vector<std::string> argvStore = args;
  std::vector<char*> argv;
  // These pointers lead into argvStore, which must not change or go away before posix_spawn
  // returns.
  for (auto& a : argvStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  int outPipe[2];
  // Close-on-exec keeps both original ends out of the child; the copy that dup2 makes at
  // descriptor 1 stays open there.
  if (pipe2(outPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::string logPath = (logDir_.path() / "stderr").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While this process held a writing end, a server that died at start-up would never show up as
  // the end of the stream.
  close(outPipe[1]);
  if (rc != 0) {
    close(outPipe[0]);
    throw std::runtime_error("cannot start " + args[0]);
  }
  process_ = pid;
  stdout_ = outPipe[0];
}

// Reads until the ready line has come, the stream ends or the time runs out.
std::string DevServer::readStartupOutput(std::chrono::milliseconds timeout) {
  int fd = static_cast<int>(stdout_);
  std::string output;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!holdsReadyLine(output)) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd poller{fd, POLLIN, 0};
    // A timeout or an interrupting signal goes back to the loop's head, where the deadline
    // decides.
    if (poll(&poller, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    output.append(buffer, static_cast<std::size_t>(n));
  }
  return output;
}

int DevServer::stopProcess() {
  pid_t pid = static_cast<pid_t>(process_);
  kill(pid, SIGTERM);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A server that SIGTERM (15) kills gives 128 + 15 = 143; one that handles the signal gives its
  // own exit code.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void DevServer::closePipes() {
  // The exchange leaves -1 behind, so a second call closes nothing.
  if (stdout_ != -1) close(static_cast<int>(std::exchange(stdout_, -1)));
}

}  // namespace testsupport

/*
 * Runs a program to its end with posix_spawn and collects what it prints, and holds the POSIX
 * versions of the environment, time zone and temporary folder helpers. Run() sets up pipes and
 * file actions, starts the child, closes its own copies of the child's ends and hands the rest to
 * pump(), which serves them in one poll loop. Only when both output streams have ended does Run()
 * wait for the exit status.
 */
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "tests/support/process.h"

namespace testsupport {
namespace {

void check(int rc, const char* what) {
  if (rc != 0) throw std::runtime_error(std::string(what) + " failed");
}

// Reads both pipes until each is closed, writing `input` to the child meanwhile.
void pump(int outFd, int errFd, int inFd, const std::string& input, RunResult& result) {
  std::size_t written = 0;
  bool outOpen = outFd >= 0, errOpen = true;
  // With nothing to write, closing at once gives the child its end of input.
  if (inFd >= 0 && input.empty()) close(inFd), inFd = -1;
  char buffer[65536];
  while (outOpen || errOpen || inFd >= 0) {
    // poll skips negative descriptors, so a finished stream is masked with -1 while the array
    // keeps its three fixed places.
    pollfd fds[3] = {
        {outOpen ? outFd : -1, POLLIN, 0}, {errOpen ? errFd : -1, POLLIN, 0}, {inFd, POLLOUT, 0}};
    if (poll(fds, 3, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      // A hang-up counts too, not only POLLIN: read then returns what is left and finally 0, which
      // marks the stream as ended.
      if (fds[i].revents == 0) continue;
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      } else {
        (i == 0 ? outOpen : errOpen) = false;
      }
    }
    if (inFd >= 0 && fds[2].revents != 0) {
      ssize_t n = write(inFd, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n <= 0 || written == input.size()) close(inFd), inFd = -1;
    }
  }
}

}  // namespace

RunResult Run(const std::filesystem::path& program, const std::vector<std::string>& args,
              const RunOptions& options) {
  int outPipe[2], errPipe[2], inPipe[2] = {-1, -1};
  check(pipe2(outPipe, O_CLOEXEC), "pipe");
  check(pipe2(errPipe, O_CLOEXEC), "pipe");
  if (options.stdinText) check(pipe2(inPipe, O_CLOEXEC), "pipe");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.stdinText) {
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  if (options.closeStdout) {
    posix_spawn_file_actions_addclose(&actions, 1);
  } else if (options.stdoutFile) {
    // Without O_CREAT the file has to exist already. The pipe for standard output then has no
    // writer in the child, so result.out stays empty.
    posix_spawn_file_actions_addopen(&actions, 1, options.stdoutFile->c_str(), O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  }
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  // The folder changes before the program is executed, so a relative program path is looked up
  // from cwd.
  if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());

  std::vector<std::string> argvStore = {program.string()};
  argvStore.insert(argvStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argvStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore;
  // Nothing of this process's environment is added: an empty map starts the child without any
  // variables.
  for (const auto& [k, v] : options.env) envStore.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  // Closed before the start, so that even the child's first write finds no reader. The -1 tells
  // pump() to leave this stream out.
  if (options.stdoutReaderGone) close(outPipe[0]), outPipe[0] = -1;
  pid_t pid;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // pump() sees the end of a stream only when no writing end is left, so this process's copies
  // must go first.
  close(outPipe[1]);
  close(errPipe[1]);
  if (options.stdinText) close(inPipe[0]);
  if (rc != 0) throw std::runtime_error("cannot start " + program.string());

  RunResult result;
  pump(outPipe[0], errPipe[0], inPipe[1], options.stdinText.value_or(""), result);
  if (outPipe[0] >= 0) close(outPipe[0]);
  close(errPipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // An exit code is passed on as it is; a child killed by SIGKILL (9) gives 128 + 9 = 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

void SetEnv(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}

const char* const kBerlinTimeZone = "Europe/Berlin";

void UseTimeZone(const std::optional<std::string>& zone) {
  SetEnv("TZ", zone);
  // Makes the C library take over the changed TZ for its local time.
  tzset();
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "mtls-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so it needs the string's own buffer, and
  // creates the folder with access for its owner only.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

}  // namespace testsupport

// Running the real binaries as subprocesses in end-to-end tests.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct RunOptions {
  std::map<std::string, std::string> env;  // the child's whole environment
  std::filesystem::path cwd;               // empty: the test's own
  std::optional<std::string> stdinText;    // nullopt: /dev/null
  // Standard output: captured into RunResult::out by default; with stdoutFile
  // that file is opened for writing instead (/dev/full for a full disk); with
  // closeStdout the child starts with descriptor 1 closed; with
  // stdoutReaderGone it is a pipe whose reading end is closed (POSIX only).
  std::optional<std::filesystem::path> stdoutFile;
  bool closeStdout = false;
  bool stdoutReaderGone = false;
};

struct RunResult {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;
  std::string err;
};

/// Runs `program` with `args` and waits for it, capturing both streams.
RunResult Run(const std::filesystem::path& program, const std::vector<std::string>& args,
              const RunOptions& options = {});

/// A fresh folder under the system's temporary folder, removed on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// Sets a variable of this process's environment, or removes it (nullopt).
void SetEnv(const std::string& name, const std::optional<std::string>& value);

/// Sets TZ, or removes it (nullopt), and makes this process's local time follow it.
void UseTimeZone(const std::optional<std::string>& zone);
/// Central European time with its summer time, as TZ names it here. Windows'
/// C runtime knows no zone database and moves the clocks by the US rules, so
/// a test there must pick dates on which both rules agree.
extern const char* const kBerlinTimeZone;

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& data);

}  // namespace testsupport

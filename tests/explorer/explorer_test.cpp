// keyvane and certloom started by a parent named explorer.exe, as a double
// click in Windows Explorer starts them: they show a notice, wait 5 seconds
// and end with status 1 without doing their work.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

const std::string kNotice =
    "This is a command line tool.\n\nYou need to open cmd.exe and run it from there.\n";

// The duration covers the launcher's whole run, so it includes starting both processes as well as
// any wait in the program.
struct Timed {
  testsupport::RunResult result;
  std::chrono::duration<double> took;
};

// Runs `program` with `args` as a child of `launcher`.
Timed runFrom(const fs::path& launcher, const fs::path& program,
              const std::vector<std::string>& args, const testsupport::RunOptions& options) {
  // The program's path goes first because the launcher starts whatever follows its own name on the
  // command line. The launcher ends with the child's status, or 127 if the child could not be
  // started, so a status of 1 or 0 can be read as the program's own.
  std::vector<std::string> all = {program.string()};
  all.insert(all.end(), args.begin(), args.end());
  auto started = steady_clock::now();
  auto result = testsupport::Run(launcher, all, options);
  return {result, steady_clock::now() - started};
}

class StartedFromExplorer : public testing::Test {
 protected:
  testsupport::TempDir home_, work_;

  testsupport::RunOptions options() const {
    testsupport::RunOptions options;
    // keyvane looks for its folder under AppData, so each test begins with no configuration until
    // writeKeyvaneConfig() is called.
    options.env = {{"AppData", home_.path().string()}};
    options.cwd = work_.path();
    return options;
  }
  void writeKeyvaneConfig() const {
    fs::create_directory(home_.path() / "keyvane");
    testsupport::WriteFile(home_.path() / "keyvane" / "config.yaml",
                           "api-base: https://127.0.0.1:1/\n");
    // Empty files are enough: loading the configuration checks only that they exist, and --help
    // never builds a client that would parse them.
    for (const char* name : {"ca.crt", "client.crt", "client.key"}) {
      testsupport::WriteFile(home_.path() / "keyvane" / name, "");
    }
  }
  // Counts direct entries only; a folder counts as one, whatever it holds.
  std::size_t filesInWork() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(work_.path()), {}));
  }
};

// Both certloom tests run this same command, so the launcher's name alone accounts for their
// different results.
const std::vector<std::string> kMakeCa = {"generate", "ca", "--name", "ca", "--common-name", "x"};

TEST_F(StartedFromExplorer, CertloomShowsTheNoticeWaitsAndDoesNothing) {
  Timed run = runFrom(EXPLORER_BIN, CERTLOOM_BIN, kMakeCa, options());
  EXPECT_EQ(run.result.err, kNotice);
  EXPECT_EQ(run.result.out, "");
  EXPECT_EQ(run.result.status, 1);
  // The bound sits half a second under the nominal wait to leave room for timer inaccuracy.
  EXPECT_GE(run.took.count(), 4.5) << "the notice must stay for 5 seconds";
  EXPECT_EQ(filesInWork(), 0u);
}

TEST_F(StartedFromExplorer, KeyvaneChecksAfterLoadingItsConfiguration) {
  // Without a configuration the configuration's failure ends the run at once.
  Timed failed = runFrom(EXPLORER_BIN, KEYVANE_BIN, {"--help"}, options());
  // The failure goes to standard output and the notice to standard error, so the two streams tell
  // which check ended the run.
  EXPECT_TRUE(failed.result.out.starts_with("reading config file: ")) << failed.result.out;
  EXPECT_EQ(failed.result.err, "");
  EXPECT_EQ(failed.result.status, 1);
  EXPECT_LT(failed.took.count(), 4.5) << "keyvane waited before loading its configuration";

  // This must come after the first run, which relies on the folder being absent.
  writeKeyvaneConfig();
  Timed run = runFrom(EXPLORER_BIN, KEYVANE_BIN, {"--help"}, options());
  EXPECT_EQ(run.result.err, kNotice);
  EXPECT_EQ(run.result.out, "");
  EXPECT_EQ(run.result.status, 1);
  EXPECT_GE(run.took.count(), 4.5);
}

// The parent's name is compared exactly: "Explorer.exe" is another program.
TEST_F(StartedFromExplorer, OtherParentNamesRunTheCommand) {
  testsupport::TempDir launchers;
  const fs::path other = launchers.path() / "Explorer.exe";
  fs::copy_file(EXPLORER_BIN, other);
  Timed run = runFrom(other, CERTLOOM_BIN, kMakeCa, options());
  EXPECT_EQ(run.result.status, 0) << run.result.err;
  EXPECT_EQ(run.result.err, "");
  // Shows that the command does write here, which gives the count of 0 under explorer.exe its
  // meaning.
  EXPECT_EQ(filesInWork(), 2u);

  // Without it keyvane would end with status 1 before reaching its help.
  writeKeyvaneConfig();
  Timed help = runFrom(other, KEYVANE_BIN, {"--help"}, options());
  EXPECT_EQ(help.result.status, 0) << help.result.out;
  EXPECT_NE(help.result.out.find("\nUsage:\n  keyvane [command]\n"), std::string::npos)
      << help.result.out;
}

}  // namespace

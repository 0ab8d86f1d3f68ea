// The configuration is loaded and checked on every run, before the command
// line is looked at; its failures are stops on standard output.
#include <gtest/gtest.h>

#include "tests/keyvane/fixture.h"
#include "tests/support/system_messages.h"

namespace keyvanetest {
namespace {

constexpr const char* kRootHelp =
    "Interact with the Varnhold secrets service\n"
    "\n"
    "Usage:\n"
    "  keyvane [command]\n"
    "\n"
    "Available Commands:\n"
    "  completion  Generate the autocompletion script for the specified shell\n"
    "  del         del [key]\n"
    "  get         get [key]\n"
    "  get-array   get-array [key]\n"
    "  get-map     get-map [key]\n"
    "  help        Help about any command\n"
    "  set         set [key] [value]\n"
    "  set-array   set-array [key]\n"
    "  set-map     set-map [key]\n"
    "\n"
    "Flags:\n"
    "  -h, --help   help for keyvane\n"
    "\n"
    "Use \"keyvane [command] --help\" for more information about a command.\n";

// Every kind of command line, the shell's own ones included.
const std::vector<std::vector<std::string>> kAnyCommandLine = {
    {},           {"--help"}, {"help"}, {"__complete", "g"}, {"completion", "bash"},
    {"get", "k"}, {"get"},    {"bogus"}};

class Configuration : public KeyvaneTest {
 protected:
  void expectStopOnEveryCommandLine(const std::string& message) {
    for (const auto& args : kAnyCommandLine) {
      expectTranscript({args, message + "\n", "", 1});
    }
  }
};

// The transcripts' {any} must not let wrong output through.
TEST_F(Configuration, TranscriptWildcardStaysWithinOneLine) {
  struct {
    const char *text, *pattern;
    bool matches;
  } const cases[] = {
      {"open a.yaml: no such file\n", "open {any}: {any}\n", true},
      {"open a.yaml\nb: x\n", "open {any}: x\n", false},
      {"error: x\nmore\n", "error: {any}\n", false},
      {"a+b (c)\n", "a+b (c)\n", true},
      {"a+b (c)\n", "a+b (d)\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(matches(c.text, c.pattern), c.matches) << c.pattern;
}

TEST_F(Configuration, MissingConfigFileStopsEveryCommandLine) {
  fs::remove(configFolder() / "config.yaml");
  expectStopOnEveryCommandLine("reading config file: " +
                               testsupport::MissingFileMessage("{cfg}/config.yaml"));
}

TEST_F(Configuration, ConfigFileThatIsAFolder) {
  fs::remove(configFolder() / "config.yaml");
  fs::create_directory(configFolder() / "config.yaml");
  expectTranscript(
      {{"--help"},
       "reading config file: " + testsupport::FolderAsFileMessage("{cfg}/config.yaml") + "\n",
       "",
       1});
}

TEST_F(Configuration, NoConfigurationDirectory) {
  testsupport::RunOptions options;
#ifdef _WIN32
  // Only AppData names the folder on Windows: the POSIX variables are no way out.
  const std::string home = configFolder().parent_path().string();
  options.env = {{"XDG_CONFIG_HOME", home}, {"HOME", home}, {"TZ", "UTC"}};
  const std::string message = "%AppData% is not defined";
#else
  options.env = {{"XDG_CONFIG_HOME", ""}, {"TZ", "UTC"}};
  const std::string message = "no configuration folder: set XDG_CONFIG_HOME or HOME";
#endif
  auto result = run({"--help"}, options);
  EXPECT_EQ(result.out, "determining user config dir: " + message + "\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 1);
}

TEST_F(Configuration, HomeConfigWhenXdgIsUnset) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows takes the configuration folder from AppData alone, not from "
                  "XDG_CONFIG_HOME or HOME.";
#endif
  testsupport::RunOptions options;
  options.env = {{"HOME", work().string()}, {"TZ", "UTC"}};
  auto result = run({}, options);
  EXPECT_EQ(result.out,
            "reading config file: " +
                testsupport::MissingFileMessage(work().string() + "/.config/keyvane/config.yaml") +
                "\n");
  EXPECT_EQ(result.status, 1);
}

TEST_F(Configuration, ContentFailures) {
  struct Case {
    std::string config;
    std::string out;
  };
  const Case cases[] = {
      {"", "api base must be present in config"},
      {"# comments only\n", "api base must be present in config"},
      {"api-base:\nca: x\n", "api base must be present in config"},
      {"api-base: ~\n", "api base must be present in config"},
      {"api-base: x\nca: a\nca: b\n",
       "parsing config file: yaml: unmarshal errors:\n  line 3: {any}"},
      {"api-base: x\nca: [a, b]\n",
       "parsing config file: yaml: unmarshal errors:\n  line 2: {any}"},
      {"api-base: x\nca: \"open\n", "parsing config file: yaml: line {any}"},
  };
  for (const Case& c : cases) {
    writeConfig(c.config);
    expectTranscript({{"--help"}, c.out + "\n", "", 1});
  }
}

// api base, CA, client certificate, client key: the first failure is the one shown.
TEST_F(Configuration, FileChecksInOrder) {
  fs::remove(configFolder() / "ca.crt");
  fs::remove(configFolder() / "client.key");
  expectStopOnEveryCommandLine("ca file '{cfg}/ca.crt' does not exist or is inaccesible");
  fs::copy_file(pki() / "ca.crt", configFolder() / "ca.crt");
  fs::remove(configFolder() / "client.crt");
  expectTranscript(
      {{}, "client cert file '{cfg}/client.crt' does not exist or is inaccesible\n", "", 1});
  fs::copy_file(pki() / "client.crt", configFolder() / "client.crt");
  expectTranscript(
      {{}, "client key file '{cfg}/client.key' does not exist or is inaccesible\n", "", 1});
}

TEST_F(Configuration, ValidConfigurationReachesTheShell) {
  writeConfig("api-base: 8443\nunknown: [1, {a: b}]\n---\napi-base: [ignored]\n");
  expectTranscript({{}, kRootHelp, "", 0});
  expectTranscript({{"--help"}, kRootHelp, "", 0});
  expectTranscript({{"help"}, kRootHelp, "", 0});
  // The number is the text 8443, handed to the client unchanged.
  expectTranscript({{"get", "k"},
                    "",
                    errorReport("get", "Get \"8443?key=aw\": unsupported protocol scheme \"\""),
                    1});
  expectTranscript({{"get"}, "", errorReport("get", "accepts 1 arg(s), received 0"), 1});
}

// Paths given in the file are used as written: a relative one is found from
// the working directory, not from the configuration folder.
TEST_F(Configuration, RelativePathsFromTheWorkingDirectory) {
  fs::create_directory(configFolder() / "certs");
  fs::copy_file(pki() / "ca.crt", configFolder() / "certs" / "ca.pem");
  startServer("ca: certs/ca.pem\n");
  expectTranscript(
      {{"del", "k"}, "ca file 'certs/ca.pem' does not exist or is inaccesible\n", "", 1});
  fs::create_directory(work() / "certs");
  fs::copy_file(pki() / "ca.crt", work() / "certs" / "ca.pem");
  expectTranscript({{"del", "k"}, "", "", 0});
  EXPECT_EQ(server().log(), "DELETE \"k\" 200\n");
}

// A NUL in a path names no file: the file before it is not used.
TEST_F(Configuration, PathWithNulNamesNoFile) {
  fs::create_directory(work() / "certs");
  for (const char* name : {"ca.crt", "client.crt", "client.key"}) {
    fs::copy_file(pki() / name, work() / "certs" / name);
  }
  const std::string cut = std::string("\0junk", 5);
  const std::pair<std::string, std::string> cases[] = {
      {"ca", "ca file"}, {"client-cert", "client cert file"}, {"client-key", "client key file"}};
  for (const auto& [key, kind] : cases) {
    const std::string name = key == "ca"            ? "ca.crt"
                             : key == "client-cert" ? "client.crt"
                                                    : "client.key";
    startServer(key + ": \"certs/" + name + "\\0junk\"\n");
    expectTranscript({{"del", "k"},
                      kind + " 'certs/" + name + cut + "' does not exist or is inaccesible\n",
                      "",
                      1});
    EXPECT_EQ(server().log(), "") << key;
  }
}

// Only the status is checked here: a folder named ca.crt passes, and the
// failure comes when the client is built, as a stop on standard output.
TEST_F(Configuration, FolderAsCaFilePassesUntilTheClientIsBuilt) {
  fs::remove(configFolder() / "ca.crt");
  fs::create_directory(configFolder() / "ca.crt");
  expectTranscript({{"--help"}, kRootHelp, "", 0});
  expectTranscript({{"get", "k"}, testsupport::FolderAsFileMessage("{cfg}/ca.crt") + "\n", "", 1});
}

}  // namespace
}  // namespace keyvanetest

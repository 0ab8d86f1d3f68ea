// The seven commands against the dev server over mutual TLS: what they print,
// how they end, and what reached the service.
#include <gtest/gtest.h>

#include "tests/keyvane/fixture.h"
#include "tests/support/system_messages.h"

namespace keyvanetest {
namespace {

class Commands : public KeyvaneTest {
 protected:
  void SetUp() override {
    KeyvaneTest::SetUp();
    startServer();
  }
};

struct Step {
  Transcript run;
  std::string logLine;                // what the server logged for it; empty: no request
  std::optional<std::string> key;     // a key whose stored value to check afterwards
  std::optional<std::string> stored;  // nullopt: nothing stored under `key`
};

TEST_F(Commands, SessionAgainstTheService) {
  // A key whose standard base64 has "+" and "/", and which the server's log
  // shows escaped. A Windows command line carries only valid UTF-8, so there
  // it is U+FFFF.
#ifdef _WIN32
  const std::string odd = "\xef\xbf\xbf", oddLogged = "\"\\uffff\"";
#else
  const std::string odd = "\xfb\xff\xbf", oddLogged = "\"\\xfb\\xff\\xbf\"";
#endif
  const std::vector<Step> steps = {
      {{{"set", "k", "v"}, "", "", 0}, "PUT \"k\" 200", "k", "v"},
      {{{"get", "k"}, "v\n", "", 0}, "GET \"k\" 200", {}, {}},
      {{{"set", "k", "a<b>&c\"\n"}, "", "", 0}, "PUT \"k\" 200", "k", "a<b>&c\"\n"},
      {{{"get", "k"}, "a<b>&c\"\n\n", "", 0}, "GET \"k\" 200", {}, {}},
      {{{"set", "", ""}, "", "", 0}, "PUT \"\" 200", "", ""},
      {{{"get", ""}, "\n", "", 0}, "GET \"\" 200", {}, {}},
      {{{"set", odd, "x"}, "", "", 0}, "PUT " + oddLogged + " 200", odd, "x"},
      {{{"get", "--", "-odd"}, "", errorReport("get", "request did not succeed"), 1},
       "GET \"-odd\" 404",
       {},
       {}},
      {{{"del", "k"}, "", "", 0}, "DELETE \"k\" 200", "k", std::nullopt},
      {{{"get", "k"}, "", errorReport("get", "request did not succeed"), 1},
       "GET \"k\" 404",
       {},
       {}},
      {{{"set-array", "arr", "-v", "a", "--value", "<b>"}, "", "", 0},
       "PUT \"arr\" 200",
       "arr",
       R"(["a","\u003cb\u003e"])"},
      {{{"get-array", "arr"}, "[\n  \"a\",\n  \"\\u003cb\\u003e\"\n]\n", "", 0},
       "GET \"arr\" 200",
       {},
       {}},
      {{{"set-map", "m", "-v", "b=2", "-v", "a=&"}, "", "", 0},
       "PUT \"m\" 200",
       "m",
       R"({"a":"\u0026","b":"2"})"},
      {{{"get-map", "m"}, "{\n  \"a\": \"\\u0026\",\n  \"b\": \"2\"\n}\n", "", 0},
       "GET \"m\" 200",
       {},
       {}},
      // Rejected by the shell: no client, no request.
      {{{"get"}, "", errorReport("get", "accepts 1 arg(s), received 0"), 1}, "", {}, {}},
      {{{"get", "a", "b"}, "", errorReport("get", "accepts 1 arg(s), received 2"), 1}, "", {}, {}},
      {{{"set", "k"}, "", errorReport("set", "accepts 2 arg(s), received 1"), 1}, "", {}, {}},
      {{{"del"}, "", errorReport("del", "accepts 1 arg(s), received 0"), 1}, "", {}, {}},
      {{{"set-array", "k"},
        "",
        errorReport("set-array",
                    "at least one of the flags in the group [value-file value] is "
                    "required"),
        1},
       "",
       {},
       {}},
      {{{"set-map", "k", "-v", "foo"},
        "",
        errorReport("set-map",
                    "invalid argument \"foo\" for \"-v, --value\" flag: foo must be "
                    "formatted as key=value"),
        1},
       "",
       {},
       {}},
  };
  std::string log;
  for (const Step& step : steps) {
    expectTranscript(step.run);
    if (!step.logLine.empty()) log += step.logLine + "\n";
    EXPECT_EQ(server().log(), log);
    if (step.key) {
      EXPECT_EQ(stored(Base64Url(*step.key)), step.stored) << *step.key;
    }
  }
}

// A client that cannot be built is a stop: its message on standard output,
// nothing on standard error, before a value file is read and before any
// request; a command line the shell rejects never gets that far.
TEST_F(Commands, ClientFailureIsAStop) {
  testsupport::WriteFile(configFolder() / "client.key",
                         testsupport::ReadFile(pki() / "client.crt"));
  const std::string stop =
      "could not load client cert/key: tls: found a certificate rather than a key in the PEM "
      "for the private key\n";
  for (const std::vector<std::string>& args : {std::vector<std::string>{"get", "k"},
                                               {"del", "k"},
                                               {"set", "k", "v"},
                                               {"get-array", "k"},
                                               {"get-map", "k"},
                                               {"set-array", "k", "-f", "missing.json"},
                                               {"set-map", "k", "-f", "missing.json"}}) {
    expectTranscript({args, stop, "", 1});
  }
  expectTranscript({{"get"}, "", errorReport("get", "accepts 1 arg(s), received 0"), 1});
  EXPECT_EQ(server().log(), "");
}

// A result that cannot be written must not end the run as a success.
TEST_F(Commands, LostOutputIsAnError) {
  // The host's full device; under Wine the host's root folder is the drive the
  // binaries are on, and writing there fails as a full disk does on Windows.
  const fs::path fullDevice = fs::path(KEYVANE_BIN).root_name().string() + "/dev/full";
  expectTranscript({{"set", "s", "v"}, "", "", 0});
  expectTranscript({{"set-array", "a", "-v", "x"}, "", "", 0});
  expectTranscript({{"set-map", "m", "-v", "k=v"}, "", "", 0});
  for (const char* command : {"get", "get-array", "get-map"}) {
    const std::string key = std::string(command) == "get"         ? "s"
                            : std::string(command) == "get-array" ? "a"
                                                                  : "m";
    testsupport::RunOptions full;
    full.stdoutFile = fullDevice;
    auto result = run({command, key}, full);
    EXPECT_EQ(result.err, errorReport(command, "writing result: " + testsupport::DiskFullReason()));
    EXPECT_EQ(result.status, 1) << command;

    testsupport::RunOptions closed;
    closed.closeStdout = true;
    result = run({command, key}, closed);
    EXPECT_EQ(result.err, errorReport(command, "writing result: Bad file descriptor"));
    EXPECT_EQ(result.status, 1) << command;
  }
  // Each read still reached the service, and nothing else did.
  EXPECT_EQ(
      server().log(),
      "PUT \"s\" 200\nPUT \"a\" 200\nPUT \"m\" 200\n"
      "GET \"s\" 200\nGET \"s\" 200\nGET \"a\" 200\nGET \"a\" 200\nGET \"m\" 200\nGET \"m\" 200\n");
}

// A reader that has gone makes the write fail as any lost output does, and
// help that cannot be written still ends with success.
TEST_F(Commands, OutputToAPipeWithoutReader) {
#ifdef _WIN32
  GTEST_SKIP() << "a pipe without a reader ends no Windows process";
#endif
  expectTranscript({{"set", "s", "v"}, "", "", 0});
  testsupport::RunOptions gone;
  gone.stdoutReaderGone = true;
  auto result = run({"get", "s"}, gone);
  EXPECT_EQ(result.err, errorReport("get", "writing result: Broken pipe"));
  EXPECT_EQ(result.status, 1);
  result = run({"--help"}, gone);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

TEST_F(Commands, ServiceFailureIsAnErrorValue) {
  writeConfig("api-base: http://127.0.0.1:" + std::to_string(server().port()) + "/\n");
  expectTranscript({{"set", "k", "v"},
                    "",
                    errorReport("set", "Put \"http://127.0.0.1:" + std::to_string(server().port()) +
                                           "/?key=aw\": unsupported protocol scheme \"http\""),
                    1});
  EXPECT_EQ(server().log(), "");
}

}  // namespace
}  // namespace keyvanetest

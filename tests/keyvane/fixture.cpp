/*
 * Runs the keyvane binary as a child process and compares its two streams and exit status with
 * expected texts. SetUpTestSuite makes one PKI folder that later tests share, and SetUp copies the
 * client's part of it into a configuration folder of the test's own. startServer then replaces
 * config.yaml with one that points at a new dev server, so server() may be used only after it.
 * Expected texts go through expand and then wildcardMatch, while stored looks past keyvane at the
 * files that the server wrote.
 */
#include "tests/keyvane/fixture.h"

#include <stdexcept>
#include <string_view>

#include "internal/base/ascii.h"
#include "internal/base/base64.h"

namespace keyvanetest {

std::unique_ptr<testsupport::TempDir> KeyvaneTest::pkiDir_;

// The exception stops the caller at once, so no later step runs on certificates that were not
// made.
void certloom(const std::vector<std::string>& args) {
  testsupport::RunOptions options;
  options.env = {{"TZ", "UTC"}};
  auto result = testsupport::Run(CERTLOOM_BIN, args, options);
  if (result.status != 0) throw std::runtime_error("certloom failed: " + result.err + result.out);
}

namespace {

// The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty: it would be found at every position and the loop would not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// Whether all of `text` is `pattern`, in which each {any} stands for any run
// of characters within one line.
bool wildcardMatch(std::string_view text, std::string_view pattern) {
  std::size_t any = pattern.find("{any}");
  if (any == std::string_view::npos) return text == pattern;
  // A text shorter than the literal part gives a shorter substr and compares unequal, so the
  // remove_prefix below stays within the text.
  if (text.substr(0, any) != pattern.substr(0, any)) return false;
  text.remove_prefix(any);
  pattern.remove_prefix(any + 5);
  // Tries the shortest run first and matches the rest by recursion. With "12 bytes" against "{any}
  // bytes", skips 0 and 1 fail and skip 2 leaves " bytes", which is equal. The match is tried
  // before the end is checked, so {any} may also stand for nothing; a newline is never skipped.
  for (std::size_t skip = 0;; ++skip) {
    if (wildcardMatch(text.substr(skip), pattern)) return true;
    if (skip == text.size() || text[skip] == '\n') return false;
  }
}

// The test's configuration folder and working folder, where `options` names none.
testsupport::RunOptions completed(testsupport::RunOptions options, const fs::path& home,
                                  const fs::path& work) {
  // All of the environment is filled in or none of it: a caller that sets even one variable must
  // name the configuration folder too.
  if (options.env.empty()) {
#ifdef _WIN32
    options.env = {{"AppData", home.string()}, {"TZ", "UTC"}};
#else
    options.env = {{"XDG_CONFIG_HOME", home.string()}, {"HOME", home.string()}, {"TZ", "UTC"}};
#endif
  }
  if (options.cwd.empty()) options.cwd = work;
  return options;
}

}  // namespace

void KeyvaneTest::SetUpTestSuite() {
  // GoogleTest calls this for each suite derived from the fixture; the check keeps the first
  // suite's files.
  if (pkiDir_) return;
  pkiDir_ = std::make_unique<testsupport::TempDir>();
  const std::string d = pkiDir_->path().string();
  // The CA comes first, because both leaf certificates are signed with its ca.crt and ca.key.
  certloom(
      {"generate", "ca", "--name", "ca", "--common-name", "keyvane test CA", "--output-dir", d});
  certloom({"generate", "server-cert", "--name", "server", "--common-name", "localhost", "--ips",
            "127.0.0.1", "--dns-names", "localhost", "--ca", d + "/ca.crt", "--ca-key",
            d + "/ca.key", "--output-dir", d});
  certloom({"generate", "client-cert", "--name", "client", "--common-name", "keyvane test", "--ca",
            d + "/ca.crt", "--ca-key", d + "/ca.key", "--output-dir", d});
}

void KeyvaneTest::SetUp() {
  fs::create_directory(configFolder());
  for (const char* name : {"ca.crt", "client.crt", "client.key"}) {
    fs::copy_file(pki() / name, configFolder() / name);
  }
  // A placeholder for tests that start no server; startServer overwrites it.
  writeConfig("api-base: https://127.0.0.1:1/\n");
}

void KeyvaneTest::startServer(const std::string& extra) {
  startServerWith(pki() / "server.crt", pki() / "server.key", extra);
}

void KeyvaneTest::startServerWith(const fs::path& certFile, const fs::path& keyFile,
                                  const std::string& extra) {
  // The old server must be gone before its successor starts on the same data folder; the
  // assignment alone would construct the new one first.
  server_.reset();
  server_ = std::make_unique<testsupport::DevServer>(testsupport::DevServerOptions{
      .binary = DEVSERVER_BIN,
      .caFile = pki() / "ca.crt",
      .certFile = certFile,
      .keyFile = keyFile,
      .dataDir = dataDir(),
  });
  writeConfig("api-base: " + server_->baseUrl() + "\n" + extra);
}

// The dev server names a secret's file by the hexadecimal of the key's bytes.
std::optional<std::string> KeyvaneTest::stored(const std::string& wireKey) const {
  // `wireKey` must be valid base64url: "aw" decodes to "k", the single byte 0x6b.
  fs::path file = dataDir() / (base::HexEncode(base::Base64UrlDecode(wireKey).value()) + ".secret");
  if (!fs::exists(file)) return std::nullopt;
  return testsupport::ReadFile(file);
}

void KeyvaneTest::writeConfig(const std::string& text) const {
  testsupport::WriteFile(configFolder() / "config.yaml", text);
}

std::string KeyvaneTest::expand(std::string text) const {
  replaceAll(text, "{cfg}", configFolderText());
  replaceAll(text, "{work}", work().string());
  return text;
}

testsupport::RunResult KeyvaneTest::run(const std::vector<std::string>& args,
                                        testsupport::RunOptions options) const {
  return testsupport::Run(KEYVANE_BIN, args, completed(std::move(options), home_.path(), work()));
}

testsupport::RunResult KeyvaneTest::runUnder(const std::vector<std::string>& wrapper,
                                             const std::vector<std::string>& args) const {
  // `wrapper` needs at least its program, since its first element is taken unchecked here and
  // below.
  std::vector<std::string> all(wrapper.begin() + 1, wrapper.end());
  all.push_back(KEYVANE_BIN);
  all.insert(all.end(), args.begin(), args.end());
  return testsupport::Run(wrapper.front(), all, completed({}, home_.path(), work()));
}

bool KeyvaneTest::matches(const std::string& text, const std::string& pattern) const {
  return wildcardMatch(text, expand(pattern));
}

void KeyvaneTest::expectTranscript(const Transcript& t) const {
  std::string line = "keyvane";
  for (const auto& arg : t.args) line += " '" + arg + "'";
  auto result = run(t.args);
  EXPECT_PRED3(matchesIn, this, result.out, t.out) << line;
  EXPECT_PRED3(matchesIn, this, result.err, t.err) << line;
  EXPECT_EQ(result.status, t.status) << line;
}

// A free function because EXPECT_PRED3 calls its predicate as f(a, b, c); on failure it prints the
// text and the pattern.
bool matchesIn(const KeyvaneTest* test, const std::string& text, const std::string& pattern) {
  return test->matches(text, pattern);
}

std::string Base64Url(std::string_view bytes) { return base::Base64UrlEncode(bytes); }

std::string usageOf(const std::string& command) {
  if (command == "set-array") {
    return "Usage:\n  keyvane set-array [flags]\n\nFlags:\n"
           "  -h, --help                help for set-array\n"
           "  -v, --value stringArray   array value to store in the secret\n"
           "  -f, --value-file string   file that contains the secret value (in json) to set\n";
  }
  if (command == "set-map") {
    return "Usage:\n  keyvane set-map [flags]\n\nFlags:\n"
           "  -h, --help                   help for set-map\n"
           "  -v, --value stringToString   map value to store in the secret (default [])\n"
           "  -f, --value-file string      file that contains the secret value (in json) to "
           "set\n";
  }
  return "Usage:\n  keyvane " + command + " [flags]\n\nFlags:\n  -h, --help   help for " + command +
         "\n";
}

// The message appears twice, so an {any} in it is matched separately in each place.
std::string errorReport(const std::string& command, const std::string& message) {
  return "Error: " + message + "\n" + usageOf(command) + "\n" + message + "\n";
}

}  // namespace keyvanetest

#include "internal/clis/keyvane/config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "internal/clis/keyvane/config_yaml.h"
#include "tests/support/process.h"
#include "tests/support/system_messages.h"

namespace keyvane {
namespace {

namespace fs = std::filesystem;

struct YamlCase {
  const char* name;
  std::string text;
  Config want;
  std::string error;  // the whole message; empty when decoding succeeds
};

class DecodeConfigYaml : public testing::TestWithParam<YamlCase> {};

TEST_P(DecodeConfigYaml, GivesTextsOrTheWholeMessage) {
  const YamlCase& c = GetParam();
  auto got = decodeConfigYaml(c.text);
  if (!c.error.empty()) {
    ASSERT_FALSE(got) << "decoded " << got->APIBase;
    EXPECT_EQ(got.error().message(), c.error);
    return;
  }
  ASSERT_TRUE(got) << got.error().message();
  EXPECT_EQ(got->APIBase, c.want.APIBase);
  EXPECT_EQ(got->CA, c.want.CA);
  EXPECT_EQ(got->ClientCert, c.want.ClientCert);
  EXPECT_EQ(got->ClientKey, c.want.ClientKey);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeConfigYaml,
    testing::Values(
        YamlCase{"Empty", "", {}, ""},
        YamlCase{"OnlyComments", "# nothing here\n  # nor here\n", {}, ""},
        YamlCase{"NullDocument", "---\n~\n", {}, ""},
        YamlCase{"AllFour",
                 "api-base: https://h:1/v1\nca: a.pem\nclient-cert: c.pem\nclient-key: k.pem\n",
                 {"https://h:1/v1", "a.pem", "c.pem", "k.pem"},
                 ""},
        YamlCase{"ScalarsAsTheirText",
                 "api-base: 8443\nca: true\nclient-cert: 1.50\n",
                 {"8443", "true", "1.50", ""},
                 ""},
        YamlCase{"NullsAreAbsent",
                 "api-base: x\nca: ~\nclient-cert: null\nclient-key:\n",
                 {"x", "", "", ""},
                 ""},
        YamlCase{"QuotedNullIsText", "api-base: 'null'\nca: \"~\"\n", {"null", "~", "", ""}, ""},
        YamlCase{"BlockScalarKeepsItsText",
                 "api-base: |\n  https://h/\n",
                 {"https://h/\n", "", "", ""},
                 ""},
        YamlCase{"AliasIsResolved",
                 "anchor: &b https://h\napi-base: *b\n",
                 {"https://h", "", "", ""},
                 ""},
        YamlCase{"OtherKeysIgnoredWhateverTheirValues",
                 "api-base: x\nlist: [1, 2]\nmap: {a: b}\nAPI-BASE: y\n? [complex]\n: z\n",
                 {"x", "", "", ""},
                 ""},
        YamlCase{"OnlyTheFirstDocument",
                 "api-base: a\n---\napi-base: [b]\nca: c\n",
                 {"a", "", "", ""},
                 ""},
        YamlCase{"SyntaxErrorInALaterDocument",
                 "api-base: a\n---\n~\n---\nca: [\n",
                 {},
                 "yaml: line 6: did not find expected node content while parsing a flow node"},
        YamlCase{"SyntaxErrorAfterTheFirstDocumentEnds",
                 " api-base: a\nca: /some/path\n",
                 {},
                 "yaml: line 2: did not find expected <document start>"},
        YamlCase{"RepeatedKey",
                 "ca: a\napi-base: x\nca: b\n",
                 {},
                 "yaml: unmarshal errors:\n  line 3: mapping key \"ca\" already defined at line 1"},
        YamlCase{"RepeatedIgnoredKey",
                 "api-base: x\nother: [1]\nother: 2\n",
                 {},
                 "yaml: unmarshal errors:\n  line 3: mapping key \"other\" already defined at "
                 "line 2"},
        YamlCase{"SequenceAndMappingValues",
                 "api-base: x\nca:\n  - a\nclient-key: {a: b}\n",
                 {},
                 "yaml: unmarshal errors:\n  line 3: the value of \"ca\" must be a text, not a "
                 "sequence\n  line 4: the value of \"client-key\" must be a text, not a mapping"},
        YamlCase{"TopLevelSequence",
                 "- api-base\n- x\n",
                 {},
                 "yaml: unmarshal errors:\n  line 1: the top level must be a mapping, not a "
                 "sequence"},
        YamlCase{"TopLevelText",
                 "\n\napi-base\n",
                 {},
                 "yaml: unmarshal errors:\n  line 3: the top level must be a mapping, not a "
                 "scalar"},
        YamlCase{"MappingValuesInPlainScalar",
                 "api-base: a: b\n",
                 {},
                 "yaml: line 1: mapping values are not allowed in this context"},
        YamlCase{"UnterminatedQuote",
                 "ca: x\napi-base: \"https://h\n",
                 {},
                 "yaml: line 3: found unexpected end of stream while scanning a quoted scalar"},
        YamlCase{"InvalidUtf8",
                 "api-base: x\nca: \xff\n",
                 {},
                 "yaml: line 2: invalid leading UTF-8 octet"}),
    [](const testing::TestParamInfo<YamlCase>& info) { return info.param.name; });

#ifdef _WIN32
const char* const kConfigHomeVariable = "AppData";
#else
const char* const kConfigHomeVariable = "XDG_CONFIG_HOME";
#endif

// A configuration directory with a keyvane folder in it, and the environment
// that points at it. `f` is the folder as keyvane writes it, joined with "/".
class LoadConfig : public testing::Test {
 protected:
  testsupport::TempDir dir;
  fs::path folder = dir.path() / "keyvane";
  std::string f = dir.path().string() + "/keyvane";
  std::map<std::string, std::string> vars{{kConfigHomeVariable, dir.path().string()}};

  void SetUp() override { fs::create_directory(folder); }

  base::Environment env() const {
    return [vars = vars](std::string_view name) -> std::optional<std::string> {
      auto it = vars.find(std::string(name));
      if (it == vars.end()) return std::nullopt;
      return it->second;
    };
  }
  void writeConfig(const std::string& text) {
    testsupport::WriteFile(folder / "config.yaml", text);
  }
  void writeDefaultFiles() {
    for (const char* name : {"ca.crt", "client.crt", "client.key"}) {
      testsupport::WriteFile(folder / name, "x");
    }
  }
  std::string load() {
    auto got = loadConfig(env());
    return got ? "ok" : got.error().message();
  }
};

TEST_F(LoadConfig, DefaultsAreTheFolderFilesJoinedWithForwardSlashes) {
  vars[kConfigHomeVariable] = dir.path().string() + "//./";
  writeConfig("api-base: https://h\n");
  writeDefaultFiles();
  auto got = loadConfig(env());
  ASSERT_TRUE(got) << got.error().message();
  EXPECT_EQ(got->APIBase, "https://h");
  EXPECT_EQ(got->CA, f + "/ca.crt");
  EXPECT_EQ(got->ClientCert, f + "/client.crt");
  EXPECT_EQ(got->ClientKey, f + "/client.key");
}

TEST_F(LoadConfig, GivenPathsAreUsedAsWrittenAndADirectoryPasses) {
  fs::create_directory(dir.path() / "ca-dir");
  testsupport::WriteFile(dir.path() / "c", "x");
  const std::string d = dir.path().string();
  writeConfig("api-base: x\nca: " + d + "/ca-dir\nclient-cert: " + d + "//c\nclient-key: " + d +
              "/./c\n");
  auto got = loadConfig(env());
  ASSERT_TRUE(got) << got.error().message();
  EXPECT_EQ(got->CA, d + "/ca-dir");
  EXPECT_EQ(got->ClientCert, d + "//c");
  EXPECT_EQ(got->ClientKey, d + "/./c");
}

TEST_F(LoadConfig, ConfigurationDirectoryFromHomeWhenXdgIsEmpty) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows takes the configuration folder from AppData alone";
#endif
  vars = {{"XDG_CONFIG_HOME", ""}, {"HOME", dir.path().string()}};
  EXPECT_EQ(load(),
            "reading config file: " + testsupport::MissingFileMessage(
                                          dir.path().string() + "/.config/keyvane/config.yaml"));
  vars = {};
  EXPECT_EQ(load(),
            "determining user config dir: no configuration folder: set XDG_CONFIG_HOME "
            "or HOME");
}

TEST_F(LoadConfig, UnreadableConfigFile) {
  EXPECT_EQ(load(), "reading config file: " + testsupport::MissingFileMessage(f + "/config.yaml"));
  fs::create_directory(folder / "config.yaml");
  EXPECT_EQ(load(), "reading config file: " + testsupport::FolderAsFileMessage(f + "/config.yaml"));
}

// A file over the bound is refused before YAML reads it, also one without end.
TEST_F(LoadConfig, ConfigFileOverTheSizeBound) {
  const std::string tooLarge = "reading config file: read " + f +
                               "/config.yaml: larger than 16 KiB, the most that a configuration "
                               "may hold";
  std::string padding = "api-base: x\n#" + std::string(kMaxConfigSize, ' ');
  writeConfig(padding.substr(0, kMaxConfigSize));
  EXPECT_EQ(load(), "ca file '" + f + "/ca.crt' does not exist or is inaccesible");
  writeConfig(padding.substr(0, kMaxConfigSize + 1));
  EXPECT_EQ(load(), tooLarge);
  // Flow collections nested this deep would take libyaml minutes.
  writeConfig("junk: " + std::string(200000, '[') + std::string(200000, ']') + "\n");
  EXPECT_EQ(load(), tooLarge);
#ifndef _WIN32
  fs::remove(folder / "config.yaml");
  fs::create_symlink("/dev/zero", folder / "config.yaml");
  EXPECT_EQ(load(), tooLarge);
#endif
}

TEST_F(LoadConfig, ParseFailureIsWrapped) {
  writeConfig("api-base: [x]\n");
  EXPECT_EQ(load(),
            "parsing config file: yaml: unmarshal errors:\n  line 1: the value of "
            "\"api-base\" must be a text, not a sequence");
}

// The checks run in the order api base, CA, client certificate, client key,
// and the first failure is the one reported.
TEST_F(LoadConfig, ChecksInOrder) {
  struct Step {
    std::string config;
    std::vector<const char*> present;
    std::string want;
  };
  const Step steps[] = {
      {"", {"ca.crt", "client.crt", "client.key"}, "api base must be present in config"},
      {"api-base:\n", {"ca.crt", "client.crt", "client.key"}, "api base must be present in config"},
      {"api-base: ''\nca: [", {}, ""},  // syntax error comes before any check
      {"api-base: x\n",
       {"client.crt"},
       "ca file '" + f + "/ca.crt' does not exist or is inaccesible"},
      {"api-base: x\n",
       {"ca.crt", "client.key"},
       "client cert file '" + f + "/client.crt' does not exist or is inaccesible"},
      {"api-base: x\n",
       {"ca.crt", "client.crt"},
       "client key file '" + f + "/client.key' does not exist or is inaccesible"},
      {"api-base: x\nca: certs/ca.pem\n",
       {"ca.crt", "client.crt", "client.key"},
       "ca file 'certs/ca.pem' does not exist or is inaccesible"},
      {"api-base: x\nclient-key: " + f + "/missing/client.key\n",
       {"ca.crt", "client.crt", "client.key"},
       "client key file '" + f + "/missing/client.key' does not exist or is inaccesible"},
  };
  for (const Step& step : steps) {
    for (const char* name : {"ca.crt", "client.crt", "client.key"}) fs::remove(folder / name);
    for (const char* name : step.present) testsupport::WriteFile(folder / name, "x");
    writeConfig(step.config);
    std::string got = load();
    if (step.want.empty()) {
      EXPECT_TRUE(got.starts_with("parsing config file: yaml: line ")) << got;
    } else {
      EXPECT_EQ(got, step.want) << step.config;
    }
  }
}

TEST_F(LoadConfig, MustLoadConfigStopsWithTheMessage) {
  try {
    mustLoadConfig(env());
    FAIL() << "no stop";
  } catch (const base::Stop& stop) {
    EXPECT_EQ(stop.error().message(),
              "reading config file: " + testsupport::MissingFileMessage(f + "/config.yaml"));
  }
}

}  // namespace
}  // namespace keyvane

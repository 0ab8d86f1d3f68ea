#include "internal/shell/help.h"

#include <gtest/gtest.h>

#include "internal/shell/run_context.h"
#include "tests/shell/program_trees.h"

namespace shell {
namespace {

using fixtures::NewCertloomTree;
using fixtures::NewKeyvaneTree;
using fixtures::RunLine;

constexpr std::string_view kKeyvaneCommands = R"(Available Commands:
  completion  Generate the autocompletion script for the specified shell
  del         del [key]
  get         get [key]
  get-array   get-array [key]
  get-map     get-map [key]
  help        Help about any command
  set         set [key] [value]
  set-array   set-array [key]
  set-map     set-map [key]
)";

TEST(HelpText, KeyvaneRoot) {
  auto tree = NewKeyvaneTree();
  auto run = RunLine(*tree->root, {"--help"});
  EXPECT_EQ(run.out,
            "Interact with the Varnhold secrets service\n\n"
            "Usage:\n  keyvane [command]\n\n" +
                std::string(kKeyvaneCommands) +
                "\nFlags:\n  -h, --help   help for keyvane\n\n"
                "Use \"keyvane [command] --help\" for more information about a command.\n");
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(run.error);
}

TEST(HelpText, RootWithoutWordsAndHelpCommandAgree) {
  auto viaHelpOption = NewKeyvaneTree();
  auto alone = NewKeyvaneTree();
  auto viaHelpCommand = NewKeyvaneTree();
  auto expected = RunLine(*viaHelpOption->root, {"-h"}).out;
  EXPECT_EQ(RunLine(*alone->root, {}).out, expected);
  EXPECT_EQ(RunLine(*viaHelpCommand->root, {"help"}).out, expected);
}

TEST(HelpText, CertloomGenerateCa) {
  auto tree = NewCertloomTree();
  auto run = RunLine(*tree->root, {"generate", "ca", "--help"});
  EXPECT_EQ(run.out, R"(Generate a Certificate Authority

Usage:
  certloom generate ca [flags]

Flags:
      --common-name string   Common Name for the CA
  -h, --help                 help for ca

Global Flags:
  -n, --name string         name of the artifact being generated
      --output-dir string   output directory for artifacts produced by this command, defaults to the current directory (default ".")
)");
  EXPECT_TRUE(tree->calls.empty());
}

TEST(HelpText, CertloomGenerateListsOwnPersistentOptionsAsFlags) {
  auto tree = NewCertloomTree();
  auto run = RunLine(*tree->root, {"generate"});
  EXPECT_EQ(run.out, R"(Generate pki resources (cas/keys/certs)

Usage:
  certloom generate [command]

Available Commands:
  ca          Generate a Certificate Authority
  client-cert Generate a leaf client certificate and private key
  server-cert Generate a leaf server certificate and private key

Flags:
  -h, --help                help for generate
  -n, --name string         name of the artifact being generated
      --output-dir string   output directory for artifacts produced by this command, defaults to the current directory (default ".")

Use "certloom generate [command] --help" for more information about a command.
)");
  EXPECT_FALSE(run.error);
}

TEST(HelpText, MapAndArrayDefaults) {
  auto tree = NewKeyvaneTree();
  auto map = RunLine(*tree->root, {"set-map", "--help"});
  EXPECT_NE(map.out.find("\n  -v, --value stringToString   map value to store in the secret "
                         "(default [])\n"),
            std::string::npos)
      << map.out;
  auto arrays = NewKeyvaneTree();
  auto array = RunLine(*arrays->root, {"set-array", "--help"});
  EXPECT_NE(array.out.find("\n  -v, --value stringArray   array value to store in the "
                           "secret\n"),
            std::string::npos)
      << array.out;
}

TEST(HelpText, HelpHelp) {
  auto tree = NewKeyvaneTree();
  auto run = RunLine(*tree->root, {"help", "help"});
  EXPECT_EQ(run.out, R"(Help provides help for any command in the application.
Simply type keyvane help [path to command] for full details.

Usage:
  keyvane help [command] [flags]

Flags:
  -h, --help   help for help
)");
}

TEST(HelpText, HelpCommandTopics) {
  auto get = NewKeyvaneTree();
  EXPECT_EQ(RunLine(*get->root, {"help", "get"}).out,
            "get [key]\n\nUsage:\n  keyvane get [flags]\n\nFlags:\n  -h, --help   help for get\n");

  auto certloom = NewCertloomTree();
  auto generate = NewCertloomTree();
  EXPECT_EQ(RunLine(*certloom->root, {"help", "generate", "nope"}).out,
            RunLine(*generate->root, {"generate", "--help"}).out);
}

TEST(HelpText, UnknownHelpTopic) {
  auto tree = NewKeyvaneTree();
  auto run = RunLine(*tree->root, {"help", "foo"});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "Unknown help topic [`foo`]\nUsage:\n  keyvane [command]\n\n" +
                         std::string(kKeyvaneCommands) +
                         "\nUse \"keyvane [command] --help\" for more information about a "
                         "command.\n");
  EXPECT_FALSE(run.error);

  auto odd = NewKeyvaneTree();
  EXPECT_TRUE(RunLine(*odd->root, {"help", "a`b", "x\ty"})
                  .err.starts_with("Unknown help topic [\"a`b\" `x\ty`]\nUsage:\n"));
}

TEST(HelpCommand, CompletesCommandNames) {
  auto tree = NewKeyvaneTree();
  RunLine(*tree->root, {"get", "k"});
  const ShellCommand& help = *HelpCommandOf(*tree->root);
  ASSERT_TRUE(help.argumentCompletion);
  CompletionAnswer names = help.argumentCompletion(help, {}, "ge");
  EXPECT_EQ(names.candidates,
            (std::vector<std::string>{"get\tget [key]", "get-array\tget-array [key]",
                                      "get-map\tget-map [key]"}));
  EXPECT_EQ(names.directive, 4u);
  EXPECT_EQ(help.argumentCompletion(help, {}, "h").candidates,
            std::vector<std::string>{"help\tHelp about any command"});
  EXPECT_TRUE(help.argumentCompletion(help, {"get"}, "").candidates.empty());
  CompletionAnswer unknown = help.argumentCompletion(help, {"nope"}, "");
  EXPECT_TRUE(unknown.candidates.empty());
  EXPECT_EQ(unknown.directive, 4u);

  auto certloom = NewCertloomTree();
  RunLine(*certloom->root, {});
  const ShellCommand& certloomHelp = *HelpCommandOf(*certloom->root);
  EXPECT_EQ(certloomHelp.argumentCompletion(certloomHelp, {"generate"}, "c").candidates,
            (std::vector<std::string>{
                "ca\tGenerate a Certificate Authority",
                "client-cert\tGenerate a leaf client certificate and private key"}));
}

}  // namespace
}  // namespace shell

// The completion request and the completion command on the programs' trees.
#include <gtest/gtest.h>

#include "internal/shell/completion_directive.h"
#include "tests/shell/program_trees.h"

namespace shell {
namespace {

using fixtures::NewCertloomTree;
using fixtures::NewKeyvaneTree;
using fixtures::RunLine;
using Lines = std::vector<std::string>;

// A candidate is the word to insert, a tab and its description; keyvane's own commands show their
// usage line there. The lines are sorted by name and compared as one text, so a new command has to
// go in at its sorted place. Two cases share the list: an empty word at the root and an empty word
// after help.
const Lines kKeyvaneChildren = {
    "completion\tGenerate the autocompletion script for the specified shell",
    "del\tdel [key]",
    "get\tget [key]",
    "get-array\tget-array [key]",
    "get-map\tget-map [key]",
    "help\tHelp about any command",
    "set\tset [key] [value]",
    "set-array\tset-array [key]",
    "set-map\tset-map [key]",
};

// Ends each line with a newline, the last included. An empty list gives an empty text, so a case
// without candidates expects the directive line alone.
std::string joinLines(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// One request and its whole expected answer. Candidates are in printed order, and directive is the
// number printed after the colon. An error here doesn't mean a failed run: the message goes to the
// error stream and the request still answers.
struct RequestCase {
  bool certloom;
  Lines words;  // after __complete; the last one is the current word
  Lines candidates;
  unsigned directive;
  std::string error;  // the "[Debug] [Error]" message, if any
};

TEST(CompletionRequest, AnswersOnBothTrees) {
  const std::string arrayValue = "array value to store in the secret";
  const std::string arrayFile = "file that contains the secret value (in json) to set";
  const std::string name = "name of the artifact being generated";
  // The word ge, for example, keeps get, get-array and get-map, and the output is their three
  // lines followed by :4. After get and k an empty word gives only :0. For an empty word, options
  // are offered just where they are still required; otherwise the current word has to begin with a
  // dash. The word - brings one-letter forms as well, while -- brings long names only. An option
  // given ahead of the subcommand counts as given, so --name=x leaves --common-name as the one
  // still required by ca.
  const RequestCase cases[] = {
      {false, {""}, kKeyvaneChildren, 4, ""},
      {false,
       {"ge"},
       {"get\tget [key]", "get-array\tget-array [key]", "get-map\tget-map [key]"},
       4,
       ""},
      {false, {"help", ""}, kKeyvaneChildren, 4, ""},
      {false, {"help", "set-"}, {"set-array\tset-array [key]", "set-map\tset-map [key]"}, 4, ""},
      {false,
       {"completion", ""},
       {"bash\tGenerate the autocompletion script for bash",
        "fish\tGenerate the autocompletion script for fish",
        "powershell\tGenerate the autocompletion script for powershell",
        "zsh\tGenerate the autocompletion script for zsh"},
       4,
       ""},
      {false, {"completion", "bash", ""}, {}, 4, ""},
      {false, {"get", "k", ""}, {}, 0, ""},
      // An unmet at-least-one group makes its members required.
      {false,
       {"set-array", "k", "-"},
       {"--value\t" + arrayValue, "-v\t" + arrayValue, "--value-file\t" + arrayFile,
        "-f\t" + arrayFile},
       4,
       ""},
      {false,
       {"set-array", "k", ""},
       {"--value\t" + arrayValue, "-v\t" + arrayValue, "--value-file\t" + arrayFile,
        "-f\t" + arrayFile},
       0,
       ""},
      {false,
       {"set-array", "k", "--value-file", "f", "-"},
       {"--help\thelp for set-array", "-h\thelp for set-array", "--value\t" + arrayValue,
        "-v\t" + arrayValue},
       4,
       ""},
      // Map options may be repeated, so a given one is still offered.
      {false,
       {"set-map", "k", "-v", "a=1", "--"},
       {"--help\thelp for set-map", "--value\tmap value to store in the secret",
        "--value-file\t" + arrayFile},
       4,
       ""},
      {false, {"get", "-"}, {"--help\thelp for get", "-h\thelp for get"}, 4, ""},
      {false, {"get", "-h", ""}, {}, 4, ""},
      {false, {"get", "--help=false", ""}, {}, 4, ""},
      // After "--" the current word is an argument, even when it looks like an option.
      {false, {"get", "--", "-"}, {}, 0, ""},
      {false, {"get", "--", "--bad", ""}, {}, 0, ""},
      {false, {"get", "--foo="}, {}, 0, "Subcommand 'get' does not support flag 'foo'"},
      // The last letter of a group names the option whose value is completed,
      // and a name of one letter is a shorthand, whatever its dashes.
      {false, {"set-array", "k", "-hv", ""}, {}, 0, ""},
      {false, {"set-array", "k", "--v", ""}, {}, 0, ""},
      {false, {"set-array", "k", "--v=x"}, {}, 0, ""},
      {false, {"get", "k", "-hx", ""}, {}, 0, "Subcommand 'get' does not support flag 'x'"},
      {true, {"generate", "ca", "-nx", ""}, {}, 0, "Subcommand 'ca' does not support flag 'x'"},
      // The words are parsed as though "--" followed them: an option at their
      // end that waits for a value gets "--", which a map option refuses.
      {false,
       {"set-map", "k", "-v", "-"},
       {},
       0,
       "Error while parsing flags from args [k -v]: invalid argument \"--\" for \"-v, --value\" "
       "flag: -- must be formatted as key=value"},
      {false,
       {"set-array", "k", "-v", "-"},
       {},
       0,
       "Error while parsing flags from args [k -v]: flag needs an argument: 'v' in -v"},
      {false, {"get", "k", "-x", ""}, {}, 0, "Subcommand 'get' does not support flag 'x'"},
      {false,
       {"get", "--bad", "k", ""},
       {},
       0,
       "Error while parsing flags from args [--bad k]: unknown flag: --bad"},
      {false, {"nope", ""}, {}, 0, "unable to find a command for arguments: [nope]"},
      {true,
       {"generate", ""},
       {"ca\tGenerate a Certificate Authority",
        "client-cert\tGenerate a leaf client certificate and private key",
        "server-cert\tGenerate a leaf server certificate and private key", "--name\t" + name,
        "-n\t" + name},
       4,
       ""},
      {true, {"generate", "-"}, {"--name\t" + name, "-n\t" + name}, 4, ""},
      {true,
       {"generate", "ca", ""},
       {"--name\t" + name, "-n\t" + name, "--common-name\tCommon Name for the CA"},
       0,
       ""},
      {true, {"--name=x", "generate", "ca", ""}, {"--common-name\tCommon Name for the CA"}, 0, ""},
      {true, {"generate", "--output-dir", ""}, {}, 16, ""},
      {true, {"generate", "--output-dir=sub"}, {}, 16, ""},
      {true, {"generate", "client-cert", "--ca", ""}, {}, 0, ""},
      {true, {"generate", "client-cert", "-n", ""}, {}, 0, ""},
      // Every required option given: all that is not given yet or may be repeated.
      {true,
       {"generate", "server-cert", "-n", "x", "--ca", "a", "--ca-key", "b", "--common-name", "c",
        "--ips", "1.2.3.4", "--"},
       {"--output-dir\toutput directory for artifacts produced by this command, defaults to the "
        "current directory",
        "--dns-names\tDNS names that the cert will bind", "--help\thelp for server-cert",
        "--ips\tIP Addresses that the cert will bind"},
       4,
       ""},
  };
  for (const RequestCase& c : cases) {
    std::string line;
    // Angle brackets make an empty word visible in the trace: help followed by an empty word shows
    // as keyvane <help> <>.
    for (const std::string& word : c.words) line += " <" + word + ">";
    SCOPED_TRACE((c.certloom ? "certloom" : "keyvane") + line);
    // New trees for each case, because a request stores the option values it parses in the tree.
    // Both are built although the case uses one, so the chosen one outlives the run either way.
    auto keyvane = NewKeyvaneTree();
    auto certloom = NewCertloomTree();
    Lines args = {"__complete"};
    args.insert(args.end(), c.words.begin(), c.words.end());
    auto run = RunLine(c.certloom ? *certloom->root : *keyvane->root, args);
    EXPECT_EQ(run.out, joinLines(c.candidates) + ":" + std::to_string(c.directive) + "\n");
    // An error message comes before the directive line. A case without one requires the directive
    // line to be all there is on the error stream.
    std::string error = c.error.empty() ? "" : "[Debug] [Error] " + c.error + "\n";
    EXPECT_EQ(run.err,
              error + "Completion ended with directive: " + DirectiveNames(c.directive) + "\n");
    // Even a request whose words couldn't be parsed ends without an error of the run, so no usage
    // text mixes with the answer.
    EXPECT_FALSE(run.error);
  }
}

// The request parses the words before the current one once: a list option
// given there holds its one value, not two.
TEST(CompletionRequest, ParsesTheWordsOnce) {
  // The words before the empty current word are really parsed into the tree's values, which is
  // what makes a second parse visible: it would leave a twice in the list. The given -v also meets
  // the group that set-array requires, so no option is offered and the output is the directive
  // line alone.
  auto tree = NewKeyvaneTree();
  auto run = RunLine(*tree->root, {"__complete", "set-array", "k", "-v", "a", ""});
  EXPECT_EQ(run.out, ":0\n");
  EXPECT_EQ(tree->values.arrayValue, (StringList{{"a"}}));
}

// The same names, order and directive as the request with descriptions, each line cut before its
// tab.
TEST(CompletionRequest, NoDescriptionsAlias) {
  auto tree = NewKeyvaneTree();
  auto run = RunLine(*tree->root, {"__completeNoDesc", ""});
  EXPECT_EQ(run.out,
            "completion\ndel\nget\nget-array\nget-map\nhelp\nset\nset-array\nset-map\n:4\n");
}

// The current word must be passed even when it is empty. Without it the request fails its argument
// rule like an ordinary command, and the output stays empty, without even a directive line.
TEST(CompletionRequest, NeedsTheCurrentWord) {
  auto tree = NewKeyvaneTree();
  auto run = RunLine(*tree->root, {"__complete"});
  ASSERT_TRUE(run.error);
  EXPECT_EQ(run.error->message(), "requires at least 1 arg(s), only received 0");
  EXPECT_EQ(run.out, "");
}

// The expected texts are compared whole, so their tabs, empty lines and final newline count. The
// program name in them comes from the root: keyvane here, certloom in the next test.
TEST(CompletionCommand, HelpTexts) {
  auto tree = NewKeyvaneTree();
  EXPECT_EQ(RunLine(*tree->root, {"completion", "--help"}).out,
            R"(Generate the autocompletion script for keyvane for the specified shell.
See each sub-command's help for details on how to use the generated script.

Usage:
  keyvane completion [command]

Available Commands:
  bash        Generate the autocompletion script for bash
  fish        Generate the autocompletion script for fish
  powershell  Generate the autocompletion script for powershell
  zsh         Generate the autocompletion script for zsh

Flags:
  -h, --help   help for completion

Use "keyvane completion [command] --help" for more information about a command.
)");
  // An unknown word below completion gets the help of completion, where one at the root is an
  // error. Each run has its own tree, a temporary that lives until the end of the comparison.
  EXPECT_EQ(RunLine(*NewKeyvaneTree()->root, {"completion", "foo"}).out,
            RunLine(*NewKeyvaneTree()->root, {"completion", "--help"}).out);

  // The usage line for bash ends at the command, although options follow; the other three shells
  // have [flags] there.
  EXPECT_EQ(RunLine(*NewKeyvaneTree()->root, {"completion", "bash", "--help"}).out,
            R"(Generate the autocompletion script for the bash shell.

This script depends on the 'bash-completion' package.
If it is not installed already, you can install it via your OS's package manager.

To load completions in your current shell session:

	source <(keyvane completion bash)

To load completions for every new session, execute once:

#### Linux:

	keyvane completion bash > /etc/bash_completion.d/keyvane

#### macOS:

	keyvane completion bash > $(brew --prefix)/etc/bash_completion.d/keyvane

You will need to start a new shell for this setup to take effect.

Usage:
  keyvane completion bash

Flags:
  -h, --help              help for bash
      --no-descriptions   disable completion descriptions
)");
}

// Each heading runs from the long help text down to the usage line. The part that follows differs
// only in the shell's name and is added in the loop.
TEST(CompletionCommand, ShellHelpHeadingsAndUsageLines) {
  const std::pair<std::string, std::string> cases[] = {
      {"zsh",
       "Generate the autocompletion script for the zsh shell.\n\nIf shell completion is not "
       "already enabled in your environment you will need\nto enable it.  You can execute the "
       "following once:\n\n\techo \"autoload -U compinit; compinit\" >> ~/.zshrc\n\nTo load "
       "completions in your current shell session:\n\n\tsource <(certloom completion zsh)\n\nTo "
       "load completions for every new session, execute once:\n\n#### Linux:\n\n\tcertloom "
       "completion zsh > \"${fpath[1]}/_certloom\"\n\n#### macOS:\n\n\tcertloom completion zsh > "
       "$(brew --prefix)/share/zsh/site-functions/_certloom\n\nYou will need to start a new "
       "shell for this setup to take effect.\n\nUsage:\n  certloom completion zsh [flags]\n"},
      {"fish",
       "Generate the autocompletion script for the fish shell.\n\nTo load completions in your "
       "current shell session:\n\n\tcertloom completion fish | source\n\nTo load completions for "
       "every new session, execute once:\n\n\tcertloom completion fish > "
       "~/.config/fish/completions/certloom.fish\n\nYou will need to start a new shell for this "
       "setup to take effect.\n\nUsage:\n  certloom completion fish [flags]\n"},
      {"powershell",
       "Generate the autocompletion script for powershell.\n\nTo load completions in your "
       "current shell session:\n\n\tcertloom completion powershell | Out-String | "
       "Invoke-Expression\n\nTo load completions for every new session, add the output of the "
       "above command\nto your powershell profile.\n\nUsage:\n  certloom completion powershell "
       "[flags]\n"},
  };
  const std::string flags =
      "\nFlags:\n  -h, --help              help for %s\n      --no-descriptions   disable "
      "completion descriptions\n";
  for (const auto& [shellName, heading] : cases) {
    SCOPED_TRACE(shellName);
    auto tree = NewCertloomTree();
    std::string expected = heading + flags;
    // The headings hold no %s of their own, so the first match is the one in the flags text. A
    // heading that gained one would be filled in instead.
    expected.replace(expected.find("%s"), 2, shellName);
    EXPECT_EQ(RunLine(*tree->root, {"completion", shellName, "--help"}).out, expected);
  }
}

// A shell's command takes no further words, so foo is an error naming the full command path,
// unlike foo straight after completion, which shows help. The script must not be printed before
// that check.
TEST(CompletionCommand, ExtraWordAfterShellName) {
  auto tree = NewKeyvaneTree();
  auto run = RunLine(*tree->root, {"completion", "bash", "foo"});
  ASSERT_TRUE(run.error);
  EXPECT_EQ(run.error->message(), R"(unknown command "foo" for "keyvane completion bash")");
  EXPECT_TRUE(
      run.err.starts_with("Error: unknown command \"foo\" for \"keyvane completion bash\"\n"
                          "Usage:\n  keyvane completion bash\n"));
  EXPECT_EQ(run.out, "");
}

// The two scripts of a shell, with and without descriptions, have to be the same but for the
// request name they call.
TEST(CompletionScripts, PrintedForTheRootWithTheRequestName) {
  for (const std::string shellName : {"bash", "zsh", "fish", "powershell"}) {
    SCOPED_TRACE(shellName);
    auto tree = NewCertloomTree();
    std::string plain = RunLine(*tree->root, {"completion", shellName}).out;
    std::string noDesc =
        RunLine(*NewCertloomTree()->root, {"completion", shellName, "--no-descriptions"}).out;
    EXPECT_NE(plain.find("certloom"), std::string::npos);
    EXPECT_NE(plain.find("__complete"), std::string::npos);
    // __completeNoDesc begins with __complete, so the check above would pass for either script;
    // this one tells them apart.
    EXPECT_EQ(plain.find("__completeNoDesc"), std::string::npos);
    std::string expected = noDesc;
    // The replacement doesn't contain the searched name, so every pass removes one occurrence and
    // the loop ends.
    for (std::size_t at; (at = expected.find("__completeNoDesc")) != std::string::npos;) {
      expected.replace(at, std::string("__completeNoDesc").size(), "__complete");
    }
    EXPECT_EQ(plain, expected);
    // Rules out an ignored --no-descriptions: two equal scripts would pass the comparison above.
    EXPECT_NE(noDesc, plain);
  }
}

}  // namespace
}  // namespace shell

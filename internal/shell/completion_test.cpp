#include "internal/shell/completion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <map>

#include "internal/shell/built_ins.h"
#include "internal/shell/completion_directive.h"
#include "internal/shell/completion_request.h"
#include "internal/shell/completion_script.h"
#include "internal/shell/run_context.h"
#include "internal/shell/test_trees.h"
#include "tests/support/process.h"

namespace shell {
namespace {

using fixtures::NewCertloomTree;
using fixtures::NewKeyvaneTree;
using fixtures::RunLine;
using Lines = std::vector<std::string>;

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

std::string joinLines(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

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
    for (const std::string& word : c.words) line += " <" + word + ">";
    SCOPED_TRACE((c.certloom ? "certloom" : "keyvane") + line);
    auto keyvane = NewKeyvaneTree();
    auto certloom = NewCertloomTree();
    Lines args = {"__complete"};
    args.insert(args.end(), c.words.begin(), c.words.end());
    auto run = RunLine(c.certloom ? *certloom->root : *keyvane->root, args);
    EXPECT_EQ(run.out, joinLines(c.candidates) + ":" + std::to_string(c.directive) + "\n");
    std::string error = c.error.empty() ? "" : "[Debug] [Error] " + c.error + "\n";
    EXPECT_EQ(run.err,
              error + "Completion ended with directive: " + DirectiveNames(c.directive) + "\n");
    EXPECT_FALSE(run.error);
  }
}

TEST(CompletionRequest, NoDescriptionsAlias) {
  auto tree = NewKeyvaneTree();
  auto run = RunLine(*tree->root, {"__completeNoDesc", ""});
  EXPECT_EQ(run.out,
            "completion\ndel\nget\nget-array\nget-map\nhelp\nset\nset-array\nset-map\n:4\n");
}

TEST(CompletionRequest, NeedsTheCurrentWord) {
  auto tree = NewKeyvaneTree();
  auto run = RunLine(*tree->root, {"__complete"});
  ASSERT_TRUE(run.error);
  EXPECT_EQ(run.error->message(), "requires at least 1 arg(s), only received 0");
  EXPECT_EQ(run.out, "");
}

TEST(CompletionRequest, SummaryNamesEverySetBit) {
  EXPECT_EQ(DirectiveNames(0), "default");
  EXPECT_EQ(DirectiveNames(kDirectiveNoSpace | kDirectiveNoFileComp),
            "no space, no file completion");
  EXPECT_EQ(DirectiveNames(63),
            "error, no space, no file completion, filter file extensions, "
            "filter directories, keep order");
}

TEST(CompletionRequest, VariableNamesFromTheRootName) {
  EXPECT_EQ(CompletionVariable("keyvane", "COMPLETION_DESCRIPTIONS"),
            "KEYVANE_COMPLETION_DESCRIPTIONS");
  EXPECT_EQ(CompletionVariable("my-tool.v2", "ACTIVE_HELP"), "MY_TOOL_V2_ACTIVE_HELP");
  EXPECT_EQ(CompletionVariable("t\xc3\xa9st", "ACTIVE_HELP"), "T_ST_ACTIVE_HELP");
}

// A small tree whose texts need the output rules: a description with a line
// break, one with white space around it, none at all, and hint lines.
struct ToolTree {
  std::unique_ptr<ShellCommand> root;
};

ToolTree newToolTree() {
  auto leaf = [](std::string use, std::string description) {
    auto command = std::make_unique<ShellCommand>();
    command->use = std::move(use);
    command->shortDescription = std::move(description);
    command->action = [](RunContext&, const std::vector<std::string>&) -> base::Result<void> {
      return {};
    };
    return command;
  };
  ToolTree tree{std::make_unique<ShellCommand>()};
  tree.root->use = "my-tool";
  AddChild(*tree.root, leaf("alpha", "first line\nsecond line"));
  AddChild(*tree.root, leaf("beta", "  padded\t "));
  AddChild(*tree.root, leaf("gamma", ""));
  ShellCommand& hinting = AddChild(*tree.root, leaf("hint", "offers hints"));
  hinting.argumentCompletion = [](const ShellCommand&, const std::vector<std::string>&,
                                  std::string_view) {
    return CompletionAnswer{{"_activeHelp_ type a name", "value\tthe value"}, kDirectiveNoSpace};
  };
  FinishTree(*tree.root);
  return tree;
}

std::string runWithEnvironment(const Lines& args, std::map<std::string, std::string> vars) {
  ToolTree tree = newToolTree();
  std::ostringstream out;
  std::ostringstream err;
  RunContext run(out, err, [vars](std::string_view name) -> std::optional<std::string> {
    auto found = vars.find(std::string(name));
    if (found == vars.end()) return std::nullopt;
    return found->second;
  });
  ExecuteChosen(*tree.root, args, run);
  return out.str();
}

TEST(CompletionOutput, CandidatesCutAndTrimmed) {
  EXPECT_EQ(runWithEnvironment({"__complete", ""}, {}),
            "alpha\tfirst line\n"
            "beta\t  padded\n"
            "completion\tGenerate the autocompletion script for the specified shell\n"
            "gamma\n"
            "help\tHelp about any command\n"
            "hint\toffers hints\n"
            ":4\n");
  EXPECT_EQ(runWithEnvironment({"__completeNoDesc", ""}, {}),
            "alpha\nbeta\ncompletion\ngamma\nhelp\nhint\n:4\n");
}

TEST(CompletionOutput, DescriptionsVariables) {
  const std::string withDescriptions = "alpha\tfirst line\n:4\n";
  const std::string without = "alpha\n:4\n";
  const std::pair<std::map<std::string, std::string>, std::string> cases[] = {
      {{{"MY_TOOL_COMPLETION_DESCRIPTIONS", "false"}}, without},
      {{{"MY_TOOL_COMPLETION_DESCRIPTIONS", "0"}}, without},
      {{{"MY_TOOL_COMPLETION_DESCRIPTIONS", "no"}}, withDescriptions},
      {{{"CLISHELL_COMPLETION_DESCRIPTIONS", "F"}}, without},
      {{{"MY_TOOL_COMPLETION_DESCRIPTIONS", ""}, {"CLISHELL_COMPLETION_DESCRIPTIONS", "FALSE"}},
       without},
      {{{"MY_TOOL_COMPLETION_DESCRIPTIONS", "true"}, {"CLISHELL_COMPLETION_DESCRIPTIONS", "0"}},
       withDescriptions},
  };
  for (const auto& [vars, expected] : cases) {
    SCOPED_TRACE(vars.begin()->first + "=" + vars.begin()->second);
    EXPECT_EQ(runWithEnvironment({"__complete", "al"}, vars), expected);
  }
}

TEST(CompletionOutput, HintLinesAndActiveHelpVariables) {
  const std::string withHints = "_activeHelp_ type a name\nvalue\tthe value\n:2\n";
  const std::string withoutHints = "value\tthe value\n:2\n";
  const std::pair<std::map<std::string, std::string>, std::string> cases[] = {
      {{}, withHints},
      {{{"MY_TOOL_ACTIVE_HELP", "0"}}, withoutHints},
      {{{"CLISHELL_ACTIVE_HELP", "0"}, {"MY_TOOL_ACTIVE_HELP", "1"}}, withoutHints},
      {{{"CLISHELL_ACTIVE_HELP", "1"}, {"MY_TOOL_ACTIVE_HELP", "1"}}, withHints},
  };
  for (const auto& [vars, expected] : cases) {
    SCOPED_TRACE(vars.empty() ? "no variables" : vars.begin()->first);
    EXPECT_EQ(runWithEnvironment({"__complete", "hint", ""}, vars), expected);
  }
}

TEST(CompletionOutput, ErrorsAppendToTheDebugFile) {
  testsupport::TempDir folder;
  std::string log = (folder.path() / "debug.log").string();
  mode_t saved = ::umask(0);
  runWithEnvironment({"__complete", "nope", ""}, {{"BASH_COMP_DEBUG_FILE", log}});
  ::umask(saved);
  runWithEnvironment({"__complete", "alpha", "--x="}, {{"BASH_COMP_DEBUG_FILE", log}});
  runWithEnvironment({"__complete", "al"}, {{"BASH_COMP_DEBUG_FILE", log}});

  EXPECT_EQ(testsupport::ReadFile(log),
            "[Debug] [Error] unable to find a command for arguments: [nope]\n"
            "[Debug] [Error] Subcommand 'alpha' does not support flag 'x'\n");
#ifdef _WIN32
  // Windows keeps no permission bits but read-only.
  const auto mode = std::filesystem::perms(0666);
#else
  const auto mode = std::filesystem::perms(0644);
#endif
  EXPECT_EQ(std::filesystem::status(log).permissions(), mode);
}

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
  EXPECT_EQ(RunLine(*NewKeyvaneTree()->root, {"completion", "foo"}).out,
            RunLine(*NewKeyvaneTree()->root, {"completion", "--help"}).out);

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
    expected.replace(expected.find("%s"), 2, shellName);
    EXPECT_EQ(RunLine(*tree->root, {"completion", shellName, "--help"}).out, expected);
  }
}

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

TEST(CompletionScripts, PrintedForTheRootWithTheRequestName) {
  for (const std::string shellName : {"bash", "zsh", "fish", "powershell"}) {
    SCOPED_TRACE(shellName);
    auto tree = NewCertloomTree();
    std::string plain = RunLine(*tree->root, {"completion", shellName}).out;
    std::string noDesc =
        RunLine(*NewCertloomTree()->root, {"completion", shellName, "--no-descriptions"}).out;
    EXPECT_NE(plain.find("certloom"), std::string::npos);
    EXPECT_NE(plain.find("__complete"), std::string::npos);
    EXPECT_EQ(plain.find("__completeNoDesc"), std::string::npos);
    std::string expected = noDesc;
    for (std::size_t at; (at = expected.find("__completeNoDesc")) != std::string::npos;) {
      expected.replace(at, std::string("__completeNoDesc").size(), "__complete");
    }
    EXPECT_EQ(plain, expected);
    EXPECT_NE(noDesc, plain);
  }
}

// Whether `text` holds a placeholder: "@", capitals or underscores, "@".
bool hasPlaceholder(std::string_view text) {
  for (std::size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@', at + 1)) {
    std::size_t end = at + 1;
    while (end < text.size() &&
           (std::isupper(static_cast<unsigned char>(text[end])) || text[end] == '_')) {
      ++end;
    }
    if (end > at + 1 && end < text.size() && text[end] == '@') return true;
  }
  return false;
}

TEST(CompletionScripts, EveryPlaceholderFilled) {
  const std::pair<ScriptShell, std::string_view> templates[] = {
      {ScriptShell::Bash, BashScriptTemplate()},
      {ScriptShell::Zsh, ZshScriptTemplate()},
      {ScriptShell::Fish, FishScriptTemplate()},
      {ScriptShell::PowerShell, PowerShellScriptTemplate()},
  };
  for (const auto& [shell, text] : templates) {
    EXPECT_TRUE(hasPlaceholder(text));
    std::string script = CompletionScript(shell, "my-tool:x", "__complete");
    EXPECT_FALSE(hasPlaceholder(script)) << script;
  }
  std::string powershell = CompletionScript(ScriptShell::PowerShell, "my-tool:x", "__complete");
  EXPECT_NE(powershell.find("Register-ArgumentCompleter -CommandName 'my-tool:x' -ScriptBlock "
                            "${__my_tool_x_cl_completer}"),
            std::string::npos);
  EXPECT_NE(powershell.find("$env:MY_TOOL_X_ACTIVE_HELP = 0"), std::string::npos);
  EXPECT_NE(powershell.find("$Line.StartsWith(\"_activeHelp_ \")"), std::string::npos);
}

}  // namespace
}  // namespace shell

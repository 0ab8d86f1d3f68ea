/*
 * Checks completion from the outside: directive summaries, variable names, the printed answer and
 * the generated scripts. The output tests send a request command through ExecuteChosen on a small
 * tree built anew for each run, with variables taken from a map instead of the process
 * environment. They compare the whole printed text, whose last line is ":" and the directive
 * number. The script tests fill the real templates and look for placeholders left behind.
 */
#include "internal/shell/completion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <sstream>

#include "internal/shell/built_ins.h"
#include "internal/shell/completion_directive.h"
#include "internal/shell/completion_request.h"
#include "internal/shell/completion_script.h"
#include "internal/shell/execute.h"
#include "internal/shell/run_context.h"
#include "tests/support/process.h"

namespace shell {
namespace {

using Lines = std::vector<std::string>;

TEST(CompletionRequest, SummaryNamesEverySetBit) {
  EXPECT_EQ(DirectiveNames(0), "default");
  EXPECT_EQ(DirectiveNames(kDirectiveNoSpace | kDirectiveNoFileComp),
            "no space, no file completion");
  // 63 has the six lowest bits set, so each directive name appears once, in bit order.
  EXPECT_EQ(DirectiveNames(63),
            "error, no space, no file completion, filter file extensions, "
            "filter directories, keep order");
}

TEST(CompletionRequest, VariableNamesFromTheRootName) {
  EXPECT_EQ(CompletionVariable("keyvane", "COMPLETION_DESCRIPTIONS"),
            "KEYVANE_COMPLETION_DESCRIPTIONS");
  EXPECT_EQ(CompletionVariable("my-tool.v2", "ACTIVE_HELP"), "MY_TOOL_V2_ACTIVE_HELP");
  // The two bytes of one UTF-8 letter give a single underscore, so the replacement goes by
  // character and not by byte.
  EXPECT_EQ(CompletionVariable("t\xc3\xa9st", "ACTIVE_HELP"), "T_ST_ACTIVE_HELP");
}

// A small tree whose texts need the output rules: a description with a line
// break, one with white space around it, none at all, and hint lines.
struct ToolTree {
  std::unique_ptr<ShellCommand> root;
};

// FinishTree comes last, after the children are added, since ExecuteChosen refuses an unfinished
// tree. The expected lists also hold "completion" and "help", which are not added here.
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
    // One hint line and one candidate with a description after the tab; the no-space bit makes the
    // last output line ":2".
    return CompletionAnswer{{"_activeHelp_ type a name", "value\tthe value"}, kDirectiveNoSpace};
  };
  FinishTree(*tree.root);
  return tree;
}

// Returns standard output alone; the error stream is collected but dropped, so a test that cares
// about failures must look elsewhere, as the debug file test does.
std::string runWithEnvironment(const Lines& args, std::map<std::string, std::string> vars) {
  ToolTree tree = newToolTree();
  std::ostringstream out;
  std::ostringstream err;
  RunContext run(out, err, [vars](std::string_view name) -> std::optional<std::string> {
    auto found = vars.find(std::string(name));
    // An absent variable gives nullopt while one set to "" gives an empty string, so the tests can
    // tell the two apart.
    if (found == vars.end()) return std::nullopt;
    return found->second;
  });
  ExecuteChosen(*tree.root, args, run);
  return out.str();
}

TEST(CompletionOutput, CandidatesCutAndTrimmed) {
  // A description ends at its first line break and loses white space at its end but not at its
  // start. Without a description the tab is missing too, as for "gamma". The request commands
  // themselves are not offered.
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
  // The program's own variable decides when it holds text; unset or empty, it leaves the choice to
  // the CLISHELL one. "no" is not accepted as a bool, so descriptions stay on, while "0", "F" and
  // "FALSE" turn them off.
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
    // Taking the first entry needs a non-empty map, which each case here has.
    SCOPED_TRACE(vars.begin()->first + "=" + vars.begin()->second);
    EXPECT_EQ(runWithEnvironment({"__complete", "al"}, vars), expected);
  }
}

TEST(CompletionOutput, HintLinesAndActiveHelpVariables) {
  const std::string withHints = "_activeHelp_ type a name\nvalue\tthe value\n:2\n";
  const std::string withoutHints = "value\tthe value\n:2\n";
  // Unlike the descriptions, a "0" in the CLISHELL variable wins even when the program's own
  // variable says "1". Dropping the hints leaves the candidate and the directive unchanged.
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
  // With the mask cleared, the mode of the new file is just what the program asked for; a usual
  // mask of 022 would turn even 0666 into 0644 and hide a difference. The mask belongs to the
  // whole process, so it is put back right after the run that creates the file.
  mode_t saved = ::umask(0);
  runWithEnvironment({"__complete", "nope", ""}, {{"BASH_COMP_DEBUG_FILE", log}});
  ::umask(saved);
  runWithEnvironment({"__complete", "alpha", "--x="}, {{"BASH_COMP_DEBUG_FILE", log}});
  // A request that succeeds adds nothing to the log, so the file ends with the two errors before
  // it.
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

// Whether `text` holds a placeholder: "@", capitals or underscores, "@".
bool hasPlaceholder(std::string_view text) {
  // Each "@" is tried as an opening one, so shell text such as "[@]" is passed over without hiding
  // a placeholder behind it.
  for (std::size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@', at + 1)) {
    std::size_t end = at + 1;
    // The cast matters because std::isupper is undefined for negative char values.
    while (end < text.size() &&
           (std::isupper(static_cast<unsigned char>(text[end])) || text[end] == '_')) {
      ++end;
    }
    // At least one character must stand between the signs, so "@@" does not count.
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
    // Shows that the template had something to fill; without it the check on the finished script
    // could pass for nothing.
    EXPECT_TRUE(hasPlaceholder(text));
    std::string script = CompletionScript(shell, "my-tool:x", "__complete");
    EXPECT_FALSE(hasPlaceholder(script)) << script;
  }
  std::string powershell = CompletionScript(ScriptShell::PowerShell, "my-tool:x", "__complete");
  // The command is registered under its real name, while the variable holding the completer uses
  // the name with "-" and ":" replaced.
  EXPECT_NE(powershell.find("Register-ArgumentCompleter -CommandName 'my-tool:x' -ScriptBlock "
                            "${__my_tool_x_cl_completer}"),
            std::string::npos);
  EXPECT_NE(powershell.find("$env:MY_TOOL_X_ACTIVE_HELP = 0"), std::string::npos);
  EXPECT_NE(powershell.find("$Line.StartsWith(\"_activeHelp_ \")"), std::string::npos);
}

}  // namespace
}  // namespace shell

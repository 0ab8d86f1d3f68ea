/*
 * Runs whole command lines through ExecuteChosen on small trees built in each test. Actions append
 * their arguments to a local list, so a test can tell both whether an action ran and what it
 * received. RunLine gathers the two streams and the returned error.
 */
#include "internal/shell/execute.h"

#include <gtest/gtest.h>

#include <sstream>

#include "internal/shell/built_ins.h"
#include "internal/shell/run_context.h"

namespace shell {
namespace {

using Args = std::vector<std::string>;

struct RunResult {
  std::string out;
  std::string err;
  std::optional<base::Error> error;
};

RunResult RunLine(const ShellCommand& root, const Args& args) {
  std::ostringstream out, err;
  // The lookup reports each variable as unset, which keeps the real environment out of the
  // results.
  RunContext run(out, err, [](std::string_view) { return std::optional<std::string>(); });
  ExecuteResult result = ExecuteChosen(root, args, run);
  return {out.str(), err.str(), result.error};
}

TEST(Execution, OptionParsingDisabledPassesWholeList) {
  std::vector<Args> calls;
  ShellCommand root;
  root.use = "tool";
  auto get = std::make_unique<ShellCommand>();
  get->use = "get";
  get->action = [](RunContext&, const Args&) -> base::Result<void> { return {}; };
  AddChild(root, std::move(get));
  auto raw = std::make_unique<ShellCommand>();
  raw->use = "raw";
  raw->hidden = true;
  raw->optionParsingDisabled = true;
  raw->argumentRule = AtLeastArgCount(1);
  raw->action = [&calls](RunContext&, const Args& args) -> base::Result<void> {
    calls.push_back(args);
    return {};
  };
  AddChild(root, std::move(raw));
  FinishTree(root);

  // "get" is also the name of a sibling command, yet after "raw" it is a plain argument, and "-h"
  // does not bring up help.
  auto run = RunLine(root, {"raw", "get", "--nope", "-h", "--", ""});
  EXPECT_FALSE(run.error) << run.err;
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], (Args{"get", "--nope", "-h", "--", ""}));

  // The argument rule still applies when option parsing is off.
  auto failed = RunLine(root, {"raw"});
  ASSERT_TRUE(failed.error);
  EXPECT_EQ(failed.error->message(), "requires at least 1 arg(s), only received 0");
}

// A root without commands of its own takes arguments; its completion command
// is seen only by a run that invokes it or completes its words, and it has
// no help command.
TEST(Execution, LoneCompletionSeenOnlyWhenInvokedOrCompleted) {
  struct Case {
    Args args;
    // Without a value the action must not run at all.
    std::optional<Args> rootArgs;  // when the root's action runs
    std::string outStart;
  };
  // "completion" alone reaches the built-in command, but "completion bash" goes to the root's
  // action as two plain arguments. Completing "co" offers nothing, so the command stays unseen
  // until its own words are completed.
  const Case cases[] = {
      {{"foo"}, Args{"foo"}, ""},
      {{"help"}, Args{"help"}, ""},
      {{"completion", "bash"}, Args{"completion", "bash"}, ""},
      {{"completion"},
       std::nullopt,
       "Generate the autocompletion script for tool for the specified shell.\n"},
      {{"__complete", ""}, std::nullopt, ":0\n"},
      {{"__complete", "co"}, std::nullopt, ":0\n"},
      {{"__complete", "completion", ""},
       std::nullopt,
       "bash\tGenerate the autocompletion script for bash\n"
       "fish\tGenerate the autocompletion script for fish\n"
       "powershell\tGenerate the autocompletion script for powershell\n"
       "zsh\tGenerate the autocompletion script for zsh\n:4\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    std::vector<Args> calls;
    // A fresh tree for each case, since FinishTree is called on it and the action refers to this
    // round's list.
    ShellCommand root;
    root.use = "tool";
    root.action = [&calls](RunContext&, const Args& args) -> base::Result<void> {
      calls.push_back(args);
      return {};
    };
    FinishTree(root);
    auto run = RunLine(root, c.args);
    EXPECT_FALSE(run.error) << run.err;
    // Compares the beginning, so an empty outStart accepts any output.
    EXPECT_TRUE(run.out.starts_with(c.outStart)) << run.out;
    if (c.rootArgs) {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0], *c.rootArgs);
    } else {
      EXPECT_TRUE(calls.empty());
    }
  }
}

TEST(Execution, UnfinishedTreeStops) {
  ShellCommand root;
  root.use = "tool";
  std::ostringstream out, err;
  try {
    RunContext run(out, err, [](std::string_view) { return std::nullopt; });
    ExecuteChosen(root, {}, run);
    // Reached when nothing was thrown, which has to fail the test.
    ADD_FAILURE() << "no stop";
  } catch (const base::Stop& stop) {
    EXPECT_EQ(stop.error().message(), "command tree not finished");
  }
  // The stop comes before anything is written to either stream.
  EXPECT_EQ(out.str() + err.str(), "");
}

}  // namespace
}  // namespace shell

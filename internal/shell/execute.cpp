/*
 * Runs one command line from resolution to report. ExecuteChosen fills the context with the
 * visibility and the chosen command, which executeCommand then reads to parse, check and act. The
 * Outcome goes back to ExecuteChosen, which prints help to the output or the failure to the error
 * stream.
 */
#include "internal/shell/execute.h"

#include "internal/shell/built_ins.h"
#include "internal/shell/checks.h"
#include "internal/shell/help.h"
#include "internal/shell/parse.h"
#include "internal/shell/resolve.h"
#include "internal/shell/run_context.h"

namespace shell {
namespace {

// What running the chosen command came to: done, the help request, or a failure.
struct Outcome {
  bool helpRequested = false;
  base::Result<void> result;
};

Outcome executeCommand(RunContext& run) {
  const ShellCommand& command = run.Command();
  // With option parsing disabled, this unparsed list goes to the action, including words like "-h"
  // and "--".
  std::vector<std::string> positional = run.chosen.rest;
  if (!command.optionParsingDisabled) {
    auto parsed = ParseOptions(command, run.chosen.rest, run.options);
    if (!parsed) return {false, base::Fail(parsed.error())};
    positional = std::move(*parsed);
    // Asked before the argument and option checks, so that help appears even when arguments or
    // required options are missing.
    const ShellOption* help = MergedOptions(command).Lookup("help");
    if (help && run.options.BoolValue(*help)) return {true, {}};
  }
  // A command without an action answers with its help, which counts as success.
  if (!command.Runnable()) return {true, {}};
  if (command.argumentRule) {
    if (auto checked = command.argumentRule(command, positional); !checked) return {false, checked};
  }
  if (!command.optionParsingDisabled) {
    if (auto checked = CheckRequiredOptions(command, run.options); !checked) {
      return {false, checked};
    }
    if (auto checked = CheckOptionGroups(command, run.options); !checked) return {false, checked};
  }
  return {false, command.action(run, positional)};
}

}  // namespace

ExecuteResult ExecuteChosen(const ShellCommand& command, const std::vector<std::string>& args,
                            RunContext& run) {
  const ShellCommand& root = command.Root();
  if (!IsFinished(root)) throw base::Stop("command tree not finished");
  base::ExitIfStartedFromExplorer(run.err);
  // Must precede Resolve, which takes the visibility.
  run.visibility = VisibilityFor(root, args);
  run.chosen = Resolve(root, args, run.visibility);
  const Visibility& visibility = run.visibility;
  if (run.chosen.error) {
    // A failed resolution prints a pointer to --help, whereas a later failure prints the full
    // usage text.
    run.err << "Error: " << run.chosen.error->message() << "\n"
            << "Run '" << CommandPath(run.Command()) << " --help' for usage.\n";
    return {run.chosen.command, run.chosen.error};
  }

  const ShellCommand& chosen = run.Command();
  Outcome outcome = executeCommand(run);
  if (outcome.helpRequested) {
    run.out << HelpText(chosen, visibility);
    return {&chosen, std::nullopt};
  }
  if (!outcome.result) {
    run.err << "Error: " << outcome.result.error().message() << "\n"
            << UsageText(chosen, visibility) << "\n";
    return {&chosen, outcome.result.error()};
  }
  return {&chosen, std::nullopt};
}

}  // namespace shell

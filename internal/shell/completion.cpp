#include "internal/shell/completion.h"

#include <ostream>

#include "internal/base/output.h"
#include "internal/shell/completion_directive.h"
#include "internal/shell/completion_request.h"
#include "internal/shell/completion_script.h"
#include "internal/shell/run_context.h"

namespace shell {
namespace {

struct ShellEntry {
  std::string_view name;
  ScriptShell shell;
  std::string_view longDescription;  // "%[1]s" stands for the program's name
};

constexpr ShellEntry kShells[] = {
    {"bash", ScriptShell::Bash,
     "Generate the autocompletion script for the bash shell.\n\nThis script depends on the "
     "'bash-completion' package.\nIf it is not installed already, you can install it via your "
     "OS's package manager.\n\nTo load completions in your current shell session:\n\n\tsource "
     "<(%[1]s completion bash)\n\nTo load completions for every new session, execute "
     "once:\n\n#### Linux:\n\n\t%[1]s completion bash > /etc/bash_completion.d/%[1]s\n\n#### "
     "macOS:\n\n\t%[1]s completion bash > $(brew --prefix)/etc/bash_completion.d/%[1]s\n\nYou "
     "will need to start a new shell for this setup to take effect.\n"},
    {"zsh", ScriptShell::Zsh,
     "Generate the autocompletion script for the zsh shell.\n\nIf shell completion is not "
     "already enabled in your environment you will need\nto enable it.  You can execute the "
     "following once:\n\n\techo \"autoload -U compinit; compinit\" >> ~/.zshrc\n\nTo load "
     "completions in your current shell session:\n\n\tsource <(%[1]s completion zsh)\n\nTo "
     "load completions for every new session, execute once:\n\n#### Linux:\n\n\t%[1]s "
     "completion zsh > \"${fpath[1]}/_%[1]s\"\n\n#### macOS:\n\n\t%[1]s completion zsh > "
     "$(brew --prefix)/share/zsh/site-functions/_%[1]s\n\nYou will need to start a new shell "
     "for this setup to take effect.\n"},
    {"fish", ScriptShell::Fish,
     "Generate the autocompletion script for the fish shell.\n\nTo load completions in your "
     "current shell session:\n\n\t%[1]s completion fish | source\n\nTo load completions for "
     "every new session, execute once:\n\n\t%[1]s completion fish > "
     "~/.config/fish/completions/%[1]s.fish\n\nYou will need to start a new shell for this "
     "setup to take effect.\n"},
    {"powershell", ScriptShell::PowerShell,
     "Generate the autocompletion script for powershell.\n\nTo load completions in your "
     "current shell session:\n\n\t%[1]s completion powershell | Out-String | "
     "Invoke-Expression\n\nTo load completions for every new session, add the output of the "
     "above command\nto your powershell profile.\n"},
};

std::string withProgramName(std::string_view text, const std::string& program) {
  constexpr std::string_view kMarker = "%[1]s";
  std::string result;
  for (std::size_t at = text.find(kMarker); at != std::string_view::npos; at = text.find(kMarker)) {
    result.append(text.substr(0, at)).append(program);
    text.remove_prefix(at + kMarker.size());
  }
  return result.append(text);
}

CompletionAnswer completeNothing(const ShellCommand&, const std::vector<std::string>&,
                                 std::string_view) {
  return {{}, kDirectiveNoFileComp};
}

// Prints the whole script in one piece; a failed write is the action's failure.
CommandFunc printScript(ScriptShell shell, const ShellOption& noDescriptions) {
  return [shell, &noDescriptions](RunContext& run,
                                  const std::vector<std::string>&) -> base::Result<void> {
    bool plain = run.options.BoolValue(noDescriptions);
    std::string script =
        CompletionScript(shell, run.Root().Name(), plain ? kNoDescriptionsName : kRequestName);
    auto written = base::WriteAndFlush(run.out, {script});
    if (!written) return base::Fail(base::Error::Wrap("write /dev/stdout: %w", written.error()));
    return {};
  };
}

std::unique_ptr<ShellCommand> newShellCommand(const ShellEntry& entry, const std::string& root) {
  auto command = std::make_unique<ShellCommand>();
  command->use = std::string(entry.name);
  command->shortDescription = "Generate the autocompletion script for " + std::string(entry.name);
  command->longDescription = withProgramName(entry.longDescription, root);
  command->argumentRule = NoArgs();
  command->argumentCompletion = completeNothing;
  command->optionsOmittedFromUsage = entry.shell == ScriptShell::Bash;
  // The option lives in the command, as long as the action that reads it.
  const ShellOption& noDescriptions = DefineSwitch(LocalOptions(*command), "no-descriptions", "",
                                                   "disable completion descriptions");
  command->action = printScript(entry.shell, noDescriptions);
  return command;
}

}  // namespace

std::unique_ptr<ShellCommand> NewCompletionRequestCommand() {
  auto request = std::make_unique<ShellCommand>();
  request->use = std::string(kRequestName) + " [command-line]";
  request->aliases = {std::string(kNoDescriptionsName)};
  request->shortDescription = "Request shell completion choices for the specified command-line";
  request->longDescription =
      "__complete is a special command that is used by the shell completion logic\nto request "
      "completion choices for the specified command-line.";
  request->builtIn = BuiltIn::CompletionRequest;
  request->hidden = true;
  request->optionParsingDisabled = true;
  request->optionsOmittedFromUsage = true;
  request->argumentRule = AtLeastArgCount(1);
  request->action = AnswerCompletionRequest;
  return request;
}

std::unique_ptr<ShellCommand> NewCompletionCommand(const ShellCommand& root) {
  std::string program = root.Name();
  auto completion = std::make_unique<ShellCommand>();
  completion->use = "completion";
  completion->shortDescription = "Generate the autocompletion script for the specified shell";
  completion->longDescription = withProgramName(
      "Generate the autocompletion script for %[1]s for the specified shell.\n"
      "See each sub-command's help for details on how to use the generated "
      "script.\n",
      program);
  completion->argumentRule = NoArgs();
  completion->argumentCompletion = completeNothing;
  for (const ShellEntry& entry : kShells) AddChild(*completion, newShellCommand(entry, program));
  return completion;
}

}  // namespace shell

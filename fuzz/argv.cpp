// Command lines against both programs' real command trees, with the
// commands' actions replaced and the shell's own commands (help, completion
// and the completion request) real. The input's NUL bytes separate the words;
// the first byte picks the program.
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "internal/clis/certloom/rootcmd.h"
#include "internal/clis/keyvane/rootcmd.h"
#include "internal/shell/execute.h"
#include "internal/shell/run_context.h"

namespace {

// The programs' own commands only: the built-in ones keep their actions.
void replaceActions(shell::ShellCommand& command) {
  if (command.action) {
    command.action = [](shell::RunContext&, const std::vector<std::string>&) -> base::Result<void> {
      return {};
    };
  }
  for (const auto& child : command.Children()) {
    if (child->builtIn == shell::BuiltIn::None) replaceActions(*child);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::vector<std::string> words;
  for (std::string_view word : fuzz::split(fuzz::text(data + 1, size - 1), '\0')) {
    words.emplace_back(word);
  }
  std::ostringstream out, err;
  auto noVariables = [](std::string_view) { return std::optional<std::string>(); };
  shell::ProgramRun<keyvane::Values> keyvaneRun(out, err, noVariables);
  shell::ProgramRun<certloom::GenerateOptions> certloomRun(out, err, noVariables);
  bool forKeyvane = data[0] % 2 == 0;
  auto root = forKeyvane ? keyvane::newRootCommand(keyvaneRun.values)
                         : certloom::newRootCommand(certloomRun.values);
  shell::RunContext& run = forKeyvane ? static_cast<shell::RunContext&>(keyvaneRun) : certloomRun;
  replaceActions(*root);
  (void)shell::ExecuteChosen(*root, words, run);
  return 0;
}

#include "tests/shell/program_trees.h"

#include <sstream>

#include "internal/clis/certloom/rootcmd.h"
#include "internal/clis/keyvane/rootcmd.h"
#include "internal/shell/execute.h"
#include "internal/shell/run_context.h"

namespace shell::fixtures {
namespace {

CommandFunc recordInto(std::vector<Call>& calls) {
  return [&calls](RunContext& run, const std::vector<std::string>& args) -> base::Result<void> {
    calls.push_back({CommandPath(run.Command()), args});
    return {};
  };
}

}  // namespace

std::unique_ptr<KeyvaneTree> NewKeyvaneTree() {
  auto tree = std::make_unique<KeyvaneTree>();
  tree->root = keyvane::newRootCommand(tree->values);
  ReplaceActions(*tree->root, recordInto(tree->calls));
  return tree;
}

std::unique_ptr<CertloomTree> NewCertloomTree() {
  auto tree = std::make_unique<CertloomTree>();
  tree->root = certloom::newRootCommand(tree->options);
  ReplaceActions(*tree->root, recordInto(tree->calls));
  return tree;
}

void ReplaceActions(ShellCommand& command, const CommandFunc& action) {
  if (command.action) command.action = action;
  for (const auto& child : command.Children()) {
    if (child->builtIn == BuiltIn::None) ReplaceActions(*child, action);
  }
}

RunResult RunLine(const ShellCommand& root, const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  RunContext run(out, err, [](std::string_view) { return std::optional<std::string>(); });
  ExecuteResult result = ExecuteChosen(root, args, run);
  return {out.str(), err.str(), result.command, result.error};
}

}  // namespace shell::fixtures

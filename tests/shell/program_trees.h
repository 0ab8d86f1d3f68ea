// keyvane's and certloom's command trees as the programs build them, for the
// shell's tests: the programs' own actions replaced by one that records its
// calls, the shell's own commands (help, completion, the completion request)
// as they are.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/base/error.h"
#include "internal/clis/certloom/generate.h"
#include "internal/clis/keyvane/values.h"
#include "internal/shell/command.h"

namespace shell::fixtures {

/// A recorded action call: the command path and the positional arguments.
struct Call {
  std::string path;
  std::vector<std::string> args;
};

/// A finished tree whose options are bound to `values` (keyvane) or
/// `options` (certloom). Heap-allocated, so that the bound variables stay in
/// place.
struct KeyvaneTree {
  keyvane::Values values;
  std::unique_ptr<ShellCommand> root;
  std::vector<Call> calls;
};

struct CertloomTree {
  certloom::GenerateOptions options;
  std::unique_ptr<ShellCommand> root;
  std::vector<Call> calls;
};

std::unique_ptr<KeyvaneTree> NewKeyvaneTree();
std::unique_ptr<CertloomTree> NewCertloomTree();

/// Gives every command of the program's own that has an action `action` in
/// its place; the shell's own commands keep theirs.
void ReplaceActions(ShellCommand& command, const CommandFunc& action);

/// One ExecuteChosen run of a finished tree with string streams and an empty environment.
struct RunResult {
  std::string out;
  std::string err;
  const ShellCommand* command = nullptr;
  std::optional<base::Error> error;
};
RunResult RunLine(const ShellCommand& root, const std::vector<std::string>& args);

}  // namespace shell::fixtures

#include "internal/clis/keyvane/set.h"

#include "internal/clis/keyvane/cli.h"
#include "internal/clis/keyvane/secret_command.h"

namespace keyvane {
namespace {

base::Result<void> runSet(shell::RunContext&, Values& values,
                          const std::vector<std::string>& args) {
  auto client = getClient(values.config);
  return client->PutString(args[0], args[1]);
}

}  // namespace

void addSetCommand(shell::ShellCommand& root, Values& values) {
  addSecretCommand(root, values, "set", "set [key] [value]", 2, runSet);
}

}  // namespace keyvane

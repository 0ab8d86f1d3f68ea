#include "internal/clis/keyvane/delete.h"

#include "internal/clis/keyvane/cli.h"
#include "internal/clis/keyvane/secret_command.h"

namespace keyvane {
namespace {

base::Result<void> runDelete(shell::RunContext&, Values& values,
                             const std::vector<std::string>& args) {
  auto client = getClient(values.config);
  return client->Delete(args[0]);
}

}  // namespace

void addDeleteCommand(shell::ShellCommand& root, Values& values) {
  addSecretCommand(root, values, "del", "del [key]", 1, runDelete);
}

}  // namespace keyvane

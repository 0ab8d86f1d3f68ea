#include "internal/clis/keyvane/delete.h"

#include "internal/clis/keyvane/cli.h"

namespace keyvane {
namespace {

base::Result<void> runDelete(shell::ShellCommand&, const std::vector<std::string>& args) {
  auto client = getClient();
  return client->Delete(args[0]);
}

}  // namespace

void addDeleteCommand(shell::ShellCommand& root) {
  addSecretCommand(root, "del", "del [key]", 1, runDelete);
}

}  // namespace keyvane

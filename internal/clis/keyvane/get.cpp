#include "internal/clis/keyvane/get.h"

#include "internal/clis/keyvane/cli.h"

namespace keyvane {
namespace {

base::Result<void> runGet(shell::ShellCommand& command, const std::vector<std::string>& args) {
  auto client = getClient();
  auto value = client->GetString(args[0]);
  if (!value) return base::Fail(value.error());
  return writeResult(command, *value);
}

}  // namespace

void addGetCommand(shell::ShellCommand& root) {
  addSecretCommand(root, "get", "get [key]", 1, runGet);
}

}  // namespace keyvane

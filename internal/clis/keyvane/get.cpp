#include "internal/clis/keyvane/get.h"

#include "internal/clis/keyvane/cli.h"
#include "internal/clis/keyvane/secret_command.h"

namespace keyvane {
namespace {

base::Result<void> runGet(shell::RunContext& run, Values& values,
                          const std::vector<std::string>& args) {
  auto client = getClient(values.config);
  auto value = client->GetString(args[0]);
  RETURN_IF_ERROR(value);
  return writeResult(run, *value);
}

}  // namespace

void addGetCommand(shell::ShellCommand& root, Values& values) {
  addSecretCommand(root, values, "get", "get [key]", 1, runGet);
}

}  // namespace keyvane

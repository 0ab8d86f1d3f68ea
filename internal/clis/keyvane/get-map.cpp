#include "internal/clis/keyvane/get-map.h"

#include "internal/clis/keyvane/cli.h"
#include "internal/clis/keyvane/secret_command.h"
#include "pkg/secretsclient/json.h"

namespace keyvane {
namespace {

base::Result<void> runGetMap(shell::RunContext& run, Values& values,
                             const std::vector<std::string>& args) {
  auto client = getClient(values.config);
  auto value = client->GetStringMap(args[0]);
  RETURN_IF_ERROR(value);
  return writeResult(run, secretsclient::IndentStringMap(*value));
}

}  // namespace

void addGetMapCommand(shell::ShellCommand& root, Values& values) {
  addSecretCommand(root, values, "get-map", "get-map [key]", 1, runGetMap);
}

}  // namespace keyvane

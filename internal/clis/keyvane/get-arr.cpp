#include "internal/clis/keyvane/get-arr.h"

#include "internal/clis/keyvane/cli.h"
#include "internal/clis/keyvane/secret_command.h"
#include "pkg/secretsclient/json.h"

namespace keyvane {
namespace {

base::Result<void> runGetArr(shell::RunContext& run, Values& values,
                             const std::vector<std::string>& args) {
  auto client = getClient(values.config);
  auto value = client->GetStringArr(args[0]);
  RETURN_IF_ERROR(value);
  return writeResult(run, secretsclient::IndentStringArray(*value));
}

}  // namespace

void addGetArrCommand(shell::ShellCommand& root, Values& values) {
  addSecretCommand(root, values, "get-array", "get-array [key]", 1, runGetArr);
}

}  // namespace keyvane

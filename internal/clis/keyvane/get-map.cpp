#include "internal/clis/keyvane/get-map.h"

#include "internal/clis/keyvane/cli.h"
#include "internal/clis/keyvane/secret_command.h"
#include "pkg/secretsclient/json.h"

namespace keyvane {
namespace {

base::Result<void> runGetMap(shell::RunContext& run, Values& values,
                             const std::vector<std::string>& args) {
  auto client = getClient(values.config);
  // GetStringMap's request, with the map read in place from the body and
  // printed as it is written: a map of texts would hold every name and value
  // a second time, and the printed text a third.
  auto body = client->GetString(args[0]);
  RETURN_IF_ERROR(body);
  auto value = secretsclient::ReadStringMapInPlace(*body);
  RETURN_IF_ERROR(value);
  return writeResultInPieces(run, [&value](const WritePiece& write) {
    secretsclient::WriteIndentedStringMap(*value, write);
  });
}

}  // namespace

void addGetMapCommand(shell::ShellCommand& root, Values& values) {
  addSecretCommand(root, values, "get-map", "get-map [key]", 1, runGetMap);
}

}  // namespace keyvane

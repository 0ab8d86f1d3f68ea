#include "internal/clis/keyvane/set-map.h"

#include "internal/base/file.h"
#include "internal/clis/keyvane/cli.h"
#include "internal/clis/keyvane/secret_command.h"
#include "pkg/secretsclient/json.h"

namespace keyvane {
namespace {

// The file's members are merged over what --value gave.
base::Result<void> readMapValueFile(Values& values) {
  auto text = base::ReadWholeFile(values.mapValueFile);
  if (!text) return base::Fail(base::Error::Wrap("reading map value file: %w", text.error()));
  if (auto ok = secretsclient::DecodeStringMapInto(*text, values.mapValue); !ok) {
    return base::Fail(base::Error::Wrap("reading value from map file: %w", ok.error()));
  }
  return {};
}

base::Result<void> runSetMap(shell::RunContext&, Values& values,
                             const std::vector<std::string>& args) {
  auto client = getClient(values.config);
  if (!values.mapValueFile.empty()) {
    if (auto ok = readMapValueFile(values); !ok) return ok;
  }
  return client->PutStringMap(args[0], values.mapValue);
}

}  // namespace

void addSetMapCommand(shell::ShellCommand& root, Values& values) {
  auto& command = addSecretCommand(root, values, "set-map", "set-map [key]", 1, runSetMap);
  auto& options = shell::LocalOptions(command);
  shell::DefineStringMap(options, "value", "v", values.mapValue, std::nullopt,
                         "map value to store in the secret");
  shell::DefineString(options, "value-file", "f", values.mapValueFile, "",
                      "file that contains the secret value (in json) to set");
  shell::RequireOneOf(command, {"value-file", "value"});
}

}  // namespace keyvane

#include "internal/clis/keyvane/set-map.h"

#include "internal/base/file.h"
#include "internal/clis/keyvane/cli.h"
#include "pkg/secretsclient/json.h"

namespace keyvane {
namespace {

shell::StringMap mapValue;  // --value: absent until first given
std::string mapValueFile;   // --value-file: empty means no file

// The file's members are merged over what --value gave.
base::Result<void> readMapValueFile() {
  auto text = base::ReadWholeFile(mapValueFile);
  if (!text) return base::Fail(base::Error::Wrap("reading map value file: %w", text.error()));
  if (auto ok = secretsclient::DecodeStringMapInto(*text, mapValue); !ok) {
    return base::Fail(base::Error::Wrap("reading value from map file: %w", ok.error()));
  }
  return {};
}

base::Result<void> runSetMap(shell::ShellCommand&, const std::vector<std::string>& args) {
  auto client = getClient();
  if (!mapValueFile.empty()) {
    if (auto ok = readMapValueFile(); !ok) return ok;
  }
  return client->PutStringMap(args[0], mapValue);
}

}  // namespace

void addSetMapCommand(shell::ShellCommand& root) {
  auto& command = addSecretCommand(root, "set-map", "set-map [key]", 1, runSetMap);
  auto& options = shell::LocalOptions(command);
  shell::DefineStringMap(options, "value", "v", mapValue, std::nullopt,
                         "map value to store in the secret");
  shell::DefineString(options, "value-file", "f", mapValueFile, "",
                      "file that contains the secret value (in json) to set");
  shell::RequireOneOf(command, {"value-file", "value"});
}

}  // namespace keyvane

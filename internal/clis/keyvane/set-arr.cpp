#include "internal/clis/keyvane/set-arr.h"

#include "internal/base/file.h"
#include "internal/clis/keyvane/cli.h"
#include "pkg/secretsclient/json.h"

namespace keyvane {
namespace {

shell::StringList arrayValue;  // --value: absent until first given
std::string arrayValueFile;    // --value-file: empty means no file

// The file's array replaces what --value gave, keeping a --value element
// where the file has null.
base::Result<void> readArrayValueFile() {
  auto text = base::ReadWholeFile(arrayValueFile);
  if (!text) return base::Fail(base::Error::Wrap("reading array value file: %w", text.error()));
  if (auto ok = secretsclient::DecodeStringArrayInto(*text, arrayValue); !ok) {
    return base::Fail(base::Error::Wrap("reading value from array file: %w", ok.error()));
  }
  return {};
}

base::Result<void> runSetArr(shell::ShellCommand&, const std::vector<std::string>& args) {
  auto client = getClient();
  if (!arrayValueFile.empty()) {
    if (auto ok = readArrayValueFile(); !ok) return ok;
  }
  return client->PutStringArr(args[0], arrayValue);
}

}  // namespace

void addSetArrCommand(shell::ShellCommand& root) {
  auto& command = addSecretCommand(root, "set-array", "set-array [key]", 1, runSetArr);
  auto& options = shell::LocalOptions(command);
  shell::DefineStringArray(options, "value", "v", arrayValue, std::nullopt,
                           "array value to store in the secret");
  shell::DefineString(options, "value-file", "f", arrayValueFile, "",
                      "file that contains the secret value (in json) to set");
  shell::RequireOneOf(command, {"value-file", "value"});
}

}  // namespace keyvane

#include "internal/clis/keyvane/set-arr.h"

#include "internal/base/file.h"
#include "internal/clis/keyvane/cli.h"
#include "internal/clis/keyvane/secret_command.h"
#include "pkg/secretsclient/json.h"

namespace keyvane {
namespace {

// The file's array replaces what --value gave, keeping a --value element
// where the file has null.
base::Result<void> readArrayValueFile(Values& values) {
  auto text = base::ReadWholeFile(values.arrayValueFile);
  if (!text) return base::Fail(base::Error::Wrap("reading array value file: %w", text.error()));
  if (auto ok = secretsclient::DecodeStringArrayInto(*text, values.arrayValue); !ok) {
    return base::Fail(base::Error::Wrap("reading value from array file: %w", ok.error()));
  }
  return {};
}

base::Result<void> runSetArr(shell::RunContext&, Values& values,
                             const std::vector<std::string>& args) {
  auto client = getClient(values.config);
  if (!values.arrayValueFile.empty()) {
    if (auto ok = readArrayValueFile(values); !ok) return ok;
  }
  return client->PutStringArr(args[0], values.arrayValue);
}

}  // namespace

void addSetArrCommand(shell::ShellCommand& root, Values& values) {
  auto& command = addSecretCommand(root, values, "set-array", "set-array [key]", 1, runSetArr);
  auto& options = shell::LocalOptions(command);
  shell::DefineStringArray(options, "value", "v", values.arrayValue, std::nullopt,
                           "array value to store in the secret");
  shell::DefineString(options, "value-file", "f", values.arrayValueFile, "",
                      "file that contains the secret value (in json) to set");
  shell::RequireOneOf(command, {"value-file", "value"});
}

}  // namespace keyvane

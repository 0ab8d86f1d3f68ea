#include "internal/clis/keyvane/cli.h"

#include <ostream>
#include <string>

#include "internal/base/platform.h"
#include "internal/clis/keyvane/config.h"

namespace keyvane {

shell::ShellCommand& addSecretCommand(shell::ShellCommand& root, std::string_view name,
                                      std::string_view description, int argCount,
                                      shell::CommandFunc action) {
  auto command = std::make_unique<shell::ShellCommand>();
  command->use = std::string(name);
  command->shortDescription = std::string(description);
  command->argumentRule = shell::ExactArgCount(argCount);
  command->action = std::move(action);
  return shell::AddChild(root, std::move(command));
}

std::unique_ptr<secretsclient::Client> getClient() {
  return base::ValueOrStop(secretsclient::New(loadedConfig.APIBase, loadedConfig.CA,
                                              loadedConfig.ClientCert, loadedConfig.ClientKey));
}

base::Result<void> writeResult(shell::ShellCommand& command, std::string_view text) {
  std::ostream& out = command.Out();
  // The standard stream writes through the C library, whose failing write
  // leaves the reason behind.
  base::ClearWriteFailureReason();
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.put('\n');
  out.flush();
  if (out) return {};
  std::string reason = base::WriteFailureReason().value_or("output stream failed");
  out.clear();
  return base::Fail("writing result: " + reason);
}

}  // namespace keyvane

#include "internal/clis/keyvane/cli.h"

#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>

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
  errno = 0;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.put('\n');
  out.flush();
  if (out) return {};
  // The standard stream writes through the C library, whose failing write()
  // leaves the reason in errno.
  const int error = errno;
  out.clear();
  std::string reason = error != 0 ? std::strerror(error) : "output stream failed";
  return base::Fail("writing result: " + reason);
}

}  // namespace keyvane

#include "internal/clis/keyvane/cli.h"

#include <ostream>
#include <string>

#include "internal/base/platform.h"

namespace keyvane {

shell::ShellCommand& addSecretCommand(shell::ShellCommand& root, Values& values,
                                      std::string_view name, std::string_view description,
                                      int argCount, SecretAction action) {
  auto command = std::make_unique<shell::ShellCommand>();
  command->use = std::string(name);
  command->shortDescription = std::string(description);
  command->argumentRule = shell::ExactArgCount(argCount);
  command->action = [&values, action](shell::RunContext& run,
                                      const std::vector<std::string>& args) {
    return action(run, values, args);
  };
  return shell::AddChild(root, std::move(command));
}

std::unique_ptr<secretsclient::Client> getClient(const Config& config) {
  return base::ValueOrStop(
      secretsclient::New(config.APIBase, config.CA, config.ClientCert, config.ClientKey));
}

base::Result<void> writeResult(shell::RunContext& run, std::string_view text) {
  return writeResultInPieces(run, [text](const WritePiece& write) { write(text); });
}

base::Result<void> writeResultInPieces(shell::RunContext& run,
                                       const std::function<void(const WritePiece&)>& produce) {
  std::ostream& out = run.out;
  // The standard stream writes through the C library, whose failing write
  // leaves the reason behind.
  base::ClearWriteFailureReason();
  produce([&out](std::string_view piece) {
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  });
  out.put('\n');
  out.flush();
  if (out) return {};
  std::string reason = base::WriteFailureReason().value_or("output stream failed");
  out.clear();
  return base::Fail("writing result: " + reason);
}

}  // namespace keyvane

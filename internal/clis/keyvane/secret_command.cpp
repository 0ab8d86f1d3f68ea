#include "internal/clis/keyvane/secret_command.h"

#include <memory>
#include <string>

#include "internal/base/output.h"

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

base::Result<void> writeResult(shell::RunContext& run, std::string_view text) {
  return writeResultInPieces(run, [text](const WritePiece& write) { write(text); });
}

base::Result<void> writeResultInPieces(shell::RunContext& run,
                                       const std::function<void(const WritePiece&)>& produce) {
  auto written = base::WriteAndFlush(run.out, [&produce](std::ostream& out) {
    produce([&out](std::string_view piece) {
      out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    });
    out.put('\n');
  });
  if (!written) return base::Fail(base::Error::Wrap("writing result: %w", written.error()));
  return {};
}

}  // namespace keyvane

#include "internal/shell/completion.h"

namespace shell {

std::unique_ptr<ShellCommand> NewCompletionRequestCommand() { return nullptr; }

std::unique_ptr<ShellCommand> NewCompletionCommand(ShellCommand&) { return nullptr; }

}  // namespace shell

// Completion scripts for the four shells, each filled in from a fixed
// template for one program.
#pragma once

#include <string>
#include <string_view>

namespace shell {

enum class ScriptShell { Bash, Zsh, Fish, PowerShell };

/// The script of `shell` for the program named `program`, which answers
/// completion requests through its command `requestCommand`.
std::string CompletionScript(ScriptShell shell, std::string_view program,
                             std::string_view requestCommand);

/// The templates, one source file each. Placeholders are upper-case names
/// between "@" signs: @PROGRAM@, @PROGRAM_ID@ (the name fit for function and
/// variable names), @REQUEST@, @HINT_MARKER@, @ACTIVE_HELP_VAR@ and one
/// @DIRECTIVE_...@ per directive bit.
std::string_view BashScriptTemplate();
std::string_view ZshScriptTemplate();
std::string_view FishScriptTemplate();
std::string_view PowerShellScriptTemplate();

}  // namespace shell

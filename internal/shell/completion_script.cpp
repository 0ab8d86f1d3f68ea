/*
 * Builds a completion script by putting one program's values into the template of the chosen
 * shell. CompletionScript collects the values under their placeholder names, templateOf picks the
 * text, and fill makes one pass over it. Inserted values are not scanned again, so an "@" inside a
 * value cannot start a placeholder.
 */
#include "internal/shell/completion_script.h"

#include <map>

#include "internal/shell/completion_directive.h"
#include "internal/shell/completion_request.h"

namespace shell {
namespace {

using Values = std::map<std::string, std::string, std::less<>>;

// Replaces every "@NAME@" whose NAME has a value; other text stays as it is.
std::string fill(std::string_view text, const Values& values) {
  std::string filled;
  std::size_t pos = 0;
  for (;;) {
    std::size_t open = text.find('@', pos);
    if (open == std::string_view::npos) break;
    std::size_t close = text.find('@', open + 1);
    if (close == std::string_view::npos) break;
    // The transparent std::less<> of the map allows this lookup by string_view without building a
    // string for the key.
    auto value = values.find(text.substr(open + 1, close - open - 1));
    if (value == values.end()) {
      // The closing "@" may open the next placeholder.
      filled.append(text.substr(pos, close - pos));
      // In "a@b @PROGRAM@" the first pair encloses "b ", which has no value, so "a@b " is copied
      // and the search resumes at the second "@", where PROGRAM is found.
      pos = close;
      continue;
    }
    filled.append(text.substr(pos, open - pos));
    filled.append(value->second);
    pos = close + 1;
  }
  filled.append(text.substr(pos));
  return filled;
}

// Makes the name usable inside shell function names: "my-tool:x" becomes "my_tool_x".
std::string identifier(std::string_view program) {
  std::string id(program);
  for (char& c : id) {
    if (c == '-' || c == ':') c = '_';
  }
  return id;
}

std::string_view templateOf(ScriptShell shell) {
  switch (shell) {
    case ScriptShell::Bash:
      return BashScriptTemplate();
    case ScriptShell::Zsh:
      return ZshScriptTemplate();
    case ScriptShell::Fish:
      return FishScriptTemplate();
    case ScriptShell::PowerShell:
      return PowerShellScriptTemplate();
  }
  return {};
}

}  // namespace

std::string CompletionScript(ScriptShell shell, std::string_view program,
                             std::string_view requestCommand) {
  // Directive bits go in as decimal numbers, because the scripts test them with shell arithmetic.
  Values values = {
      {"PROGRAM", std::string(program)},
      {"PROGRAM_ID", identifier(program)},
      {"REQUEST", std::string(requestCommand)},
      {"HINT_MARKER", std::string(kHintPrefix)},
      {"ACTIVE_HELP_VAR", CompletionVariable(program, "ACTIVE_HELP")},
      {"DIRECTIVE_ERROR", std::to_string(kDirectiveError)},
      {"DIRECTIVE_NO_SPACE", std::to_string(kDirectiveNoSpace)},
      {"DIRECTIVE_NO_FILE_COMP", std::to_string(kDirectiveNoFileComp)},
      {"DIRECTIVE_FILTER_FILE_EXT", std::to_string(kDirectiveFilterFileExt)},
      {"DIRECTIVE_FILTER_DIRS", std::to_string(kDirectiveFilterDirs)},
      {"DIRECTIVE_KEEP_ORDER", std::to_string(kDirectiveKeepOrder)},
  };
  return fill(templateOf(shell), values);
}

}  // namespace shell

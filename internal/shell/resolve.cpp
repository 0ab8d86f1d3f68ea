#include "internal/shell/resolve.h"

#include <algorithm>

#include "internal/base/quote.h"
#include "internal/shell/suggest.h"

namespace shell {
namespace {

// The built-in --help does not count while command words are resolved: the
// chosen command's own parsing takes it.
bool takesNoValue(const ShellOption* option) {
  return option && !option->builtInHelp && !option->noValueDefault.empty();
}

// An option word that, at resolution, is taken to consume the word after it:
// "--name" or "-x" without "=" whose option is unknown or needs a value.
bool takesValue(const std::string& word, const OptionSet& options) {
  if (word.find('=') != std::string::npos) return false;
  if (word.starts_with("--"))
    return !takesNoValue(options.Lookup(std::string_view(word).substr(2)));
  if (word.size() == 2 && word[0] == '-') return !takesNoValue(options.LookupShorthand(word[1]));
  return false;
}

std::vector<std::string> commandWords(const ShellCommand& command,
                                      const std::vector<std::string>& args) {
  const OptionSet& options = MergedOptions(command);
  std::vector<std::string> words;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word == "--") break;
    if (takesValue(word, options)) {
      if (args.size() - i - 1 <= 1) break;
      ++i;
      continue;
    }
    if (word.empty() || word[0] == '-') continue;
    words.push_back(word);
  }
  return words;
}

// Removes the first occurrence of `word` that stands as a command word.
void removeCommandWord(const ShellCommand& command, std::vector<std::string>& args,
                       const std::string& word) {
  const OptionSet& options = MergedOptions(command);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& current = args[i];
    if (current == "--") return;
    if (takesValue(current, options)) {
      ++i;
      continue;
    }
    if (current.empty() || current[0] == '-') continue;
    if (current == word) {
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

bool hasVisibleChild(const ShellCommand& command, const Visibility& visibility) {
  return std::any_of(command.Children().begin(), command.Children().end(),
                     [&](const auto& child) { return IsVisible(*child, visibility); });
}

}  // namespace

ShellCommand* FindChild(const ShellCommand& command, std::string_view word,
                        const Visibility& visibility) {
  for (const auto& child : command.Children()) {
    if (!IsVisible(*child, visibility)) continue;
    if (child->Name() == word) return child.get();
    for (const std::string& alias : child->aliases) {
      if (alias == word) return child.get();
    }
  }
  return nullptr;
}

Resolution Resolve(ShellCommand& root, std::vector<std::string> args,
                   const Visibility& visibility) {
  Resolution result;
  ShellCommand* command = &root;
  result.path.push_back(command);
  result.calledAs.push_back(command->Name());
  for (;;) {
    std::vector<std::string> words = commandWords(*command, args);
    if (words.empty()) break;
    ShellCommand* child = FindChild(*command, words.front(), visibility);
    if (!child) break;
    result.path.push_back(child);
    result.calledAs.push_back(words.front());
    removeCommandWord(*command, args, words.front());
    command = child;
  }
  if (!command->argumentRule && !command->Parent() && hasVisibleChild(*command, visibility)) {
    std::vector<std::string> words = commandWords(*command, args);
    if (!words.empty()) {
      result.error = base::Error("unknown command " + base::Quote(words.front()) + " for " +
                                 base::Quote(CommandPath(*command)) +
                                 SuggestionText(*command, words.front(), visibility));
    }
  }
  result.command = command;
  result.rest = std::move(args);
  return result;
}

}  // namespace shell

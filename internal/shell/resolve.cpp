#include "internal/shell/resolve.h"

#include "internal/base/quote.h"
#include "internal/shell/suggest.h"

namespace shell {
namespace {

bool takesNoValue(const ShellOption* option) {
  return option && !option->noValueDefault.empty();
}

// An option word that, at resolution, is taken to consume the word after it:
// "--name" or "-x" without "=" whose option is unknown or needs a value.
bool takesValue(const std::string& word, const OptionSet& options) {
  if (word.find('=') != std::string::npos) return false;
  if (word.starts_with("--")) return !takesNoValue(options.Lookup(std::string_view(word).substr(2)));
  if (word.size() == 2 && word[0] == '-') return !takesNoValue(options.LookupShorthand(word[1]));
  return false;
}

std::vector<std::string> commandWords(ShellCommand& command, const std::vector<std::string>& args) {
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
void removeCommandWord(ShellCommand& command, std::vector<std::string>& args,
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

}  // namespace

ShellCommand* FindChild(ShellCommand& command, std::string_view word) {
  for (const auto& child : command.children) {
    if (child->Name() == word) return child.get();
    for (const std::string& alias : child->aliases) {
      if (alias == word) return child.get();
    }
  }
  return nullptr;
}

Resolution Resolve(ShellCommand& root, std::vector<std::string> args) {
  Resolution result;
  ShellCommand* command = &root;
  for (;;) {
    std::vector<std::string> words = commandWords(*command, args);
    if (words.empty()) break;
    ShellCommand* child = FindChild(*command, words.front());
    if (!child) break;
    child->calledAs = words.front();
    removeCommandWord(*command, args, words.front());
    command = child;
  }
  if (!command->argumentRule && !command->parent && !command->children.empty()) {
    std::vector<std::string> words = commandWords(*command, args);
    if (!words.empty()) {
      result.error = base::Error("unknown command " + base::Quote(words.front()) + " for " +
                                 base::Quote(CommandPath(*command)) +
                                 SuggestionText(*command, words.front()));
    }
  }
  result.command = command;
  result.rest = std::move(args);
  return result;
}

}  // namespace shell

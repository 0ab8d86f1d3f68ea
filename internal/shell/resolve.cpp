#include "internal/shell/resolve.h"

#include <algorithm>

#include "internal/base/quote.h"
#include "internal/shell/scan.h"
#include "internal/shell/suggest.h"

namespace shell {
namespace {

// How resolution reads option words, where it departs from the chosen
// command's parse. It never fails: an option unknown here may be one of a
// command further down, and like every option that is not a bool it takes
// the next word as its value (so "--" after it is a value, not the end).
constexpr ScanRules kResolutionRules = {
    // --help is defined only on the chosen command, once resolution has found
    // it: here "-h" and "--help" are unknown, so "keyvane -h get" takes "get"
    // as the value of -h and shows the root's help.
    .builtInHelp = false,
    // Of the shorthand words only "-x" can take the next word. A group of
    // several letters ("-hv", "-vx") and a word holding "=" ("-v=x") are
    // passed over alone, whatever their letters are.
    .letterByLetter = false,
};

// Command words are the positional words before "--", but for the empty word
// and "-", which never name a command.
std::optional<std::size_t> firstCommandWord(const std::vector<Token>& tokens) {
  for (const Token& token : tokens) {
    if (token.kind == TokenKind::EndMark) break;
    if (token.kind == TokenKind::Positional && !token.text.empty() && token.text[0] != '-') {
      return token.word;
    }
  }
  return std::nullopt;
}

bool hasVisibleChild(const ShellCommand& command, const Visibility& visibility) {
  return std::any_of(command.Children().begin(), command.Children().end(),
                     [&](const auto& child) { return IsVisible(*child, visibility); });
}

}  // namespace

const ShellCommand* FindChild(const ShellCommand& command, std::string_view word,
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

Resolution Resolve(const ShellCommand& root, std::vector<std::string> args,
                   const Visibility& visibility) {
  Resolution result;
  const ShellCommand* command = &root;
  result.path.push_back(command);
  result.calledAs.push_back(command->Name());
  std::optional<std::size_t> word;
  for (;;) {
    word = firstCommandWord(Tokenize(args, MergedOptions(*command), kResolutionRules));
    const ShellCommand* child = word ? FindChild(*command, args[*word], visibility) : nullptr;
    if (!child) break;
    result.path.push_back(child);
    result.calledAs.push_back(args[*word]);
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(*word));
    command = child;
  }
  // Only the root refuses a word that names none of its commands; below it
  // the words are the command's own arguments.
  if (word && !command->argumentRule && !command->Parent() &&
      hasVisibleChild(*command, visibility)) {
    result.error = base::Error("unknown command " + base::Quote(args[*word]) + " for " +
                               base::Quote(CommandPath(*command)) +
                               SuggestionText(*command, args[*word], visibility));
  }
  result.command = command;
  result.rest = std::move(args);
  return result;
}

}  // namespace shell

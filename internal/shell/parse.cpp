/*
 * Turns scanned tokens into option values and positional arguments. ParseOptions scans the words
 * and hands the tokens to ApplyTokens, which sends each option token through applyOption to
 * ApplyValue.
 */
#include "internal/shell/parse.h"

#include "internal/base/quote.h"

namespace shell {
namespace {

std::string displayName(const ShellOption& option) {
  if (option.shorthand.empty()) return "--" + option.name;
  return "-" + option.shorthand + ", --" + option.name;
}

base::Result<void> applyOption(const Token& token, GivenOptions& given) {
  std::string name(token.name);
  // The order of checks decides the message: an unknown option is reported as unknown even if its
  // value is missing too.
  if (token.longForm) {
    if (token.malformed) return base::Fail("bad flag syntax: " + std::string(token.text));
    if (!token.option) return base::Fail("unknown flag: --" + name);
    if (token.source == ValueSource::Missing) {
      return base::Fail("flag needs an argument: --" + name);
    }
  } else {
    // Names both the letter and its word, as in "'x' in -vx", since one word can hold several
    // letters.
    std::string where = base::QuoteChar(name[0]) + " in -" + std::string(token.group);
    if (!token.option) return base::Fail("unknown shorthand flag: " + where);
    if (token.source == ValueSource::Missing) return base::Fail("flag needs an argument: " + where);
  }
  return ApplyValue(*token.option, token.value, given);
}

}  // namespace

base::Result<void> ApplyValue(const ShellOption& option, std::string_view value,
                              GivenOptions& given) {
  auto applied = given.Apply(option, value);
  if (!applied) {
    return base::Fail("invalid argument " + base::Quote(value) + " for " +
                      base::Quote(displayName(option)) + " flag: " + applied.error().message());
  }
  return {};
}

// Tokens are applied from left to right. An error drops the positional words gathered so far, but
// values already passed to `given` are not taken back. Tokens of other kinds add nothing.
base::Result<std::vector<std::string>> ApplyTokens(std::span<const Token> tokens,
                                                   GivenOptions& given) {
  std::vector<std::string> positional;
  for (const Token& token : tokens) {
    if (token.kind == TokenKind::Positional) positional.emplace_back(token.text);
    if (token.kind == TokenKind::Option) RETURN_IF_ERROR(applyOption(token, given));
  }
  return positional;
}

base::Result<std::vector<std::string>> ParseOptions(const ShellCommand& command,
                                                    const std::vector<std::string>& words,
                                                    GivenOptions& given) {
  // The temporary tokens live until the call returns, and the result holds its own strings.
  return ApplyTokens(Tokenize(words, MergedOptions(command)), given);
}

}  // namespace shell

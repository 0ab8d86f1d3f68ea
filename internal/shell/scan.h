// Reading the words of a command line by the option syntax: the one scanner
// behind resolution, the chosen command's parse and completion.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/shell/option.h"

namespace shell {

/// How a word is written.
enum class WordShape {
  EndMark,     // "--"
  Long,        // "--name" or "--name=value": "--" and at least one more character
  Shorthands,  // "-abc" or "-a=value": one "-" and at least one letter
  Plain,       // any other word, "-" and "" among them
};

struct Word {
  WordShape shape = WordShape::Plain;
  std::string_view name;  // Long: up to the first "="; Shorthands: the letters after "-"
  std::optional<std::string_view> attached;  // Long: the text after the first "="
};

/// The shape of one word, read alone.
Word ScanWord(std::string_view word);

enum class TokenKind {
  EndMark,     // "--": every later word is a positional argument
  Option,      // one option: "--name", or one letter of a shorthand group
  Positional,  // a positional argument
  Skipped,     // words or letters that the reading passes over (ScanRules)
};

/// Where an option token's value comes from.
enum class ValueSource {
  Attached,        // "--name=value", "-a=value", "-avalue"
  NoValueDefault,  // the option takes no value ("true" for a bool)
  NextWord,        // the word after the option's word, whatever it looks like
  Missing,         // the option wants the next word, and there is none
};

struct Token {
  TokenKind kind = TokenKind::Positional;
  std::size_t word = 0;   // index of the word that the token was read from
  std::string_view text;  // that word, whole
  // Options only:
  bool longForm = false;   // "--name", not a letter of a group
  bool malformed = false;  // a long name that is empty or starts with "-": "--=x", "---x"
  std::string_view name;   // the long name as written, or the one letter
  std::string_view group;  // in a group: its letters from this one on
  const ShellOption* option = nullptr;  // null when the reading knows no such option
  ValueSource source = ValueSource::Missing;
  std::string_view value;  // unless Missing
};

/// Where a reader of the words departs from the chosen command's parse; each
/// reader names its own rules where it reads.
struct ScanRules {
  /// Whether the shell's --help counts as an option of the set. When not,
  /// "--help" and "-h" are unknown options.
  bool builtInHelp = true;
  /// Whether shorthand groups are read letter by letter. When not, only a
  /// word of one letter, "-x" (x not "="), is read; every other group word,
  /// one holding "=" among them, is passed over alone.
  bool letterByLetter = true;
};

/// The tokens of `words` against `options`, in the order of the words; they
/// view `words`, which must outlive them. An option the set does not know
/// takes a value as any option does that is not a bool: from the rest of its
/// word or from the next one.
std::vector<Token> Tokenize(const std::vector<std::string>& words, const OptionSet& options,
                            ScanRules rules = {});

}  // namespace shell

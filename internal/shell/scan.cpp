/*
 * Turns the words of a command line into tokens in one pass. ScanWord sorts a word by its dashes
 * alone; the scanner then asks the option set what each name is, because that decides whether the
 * following word is a value or a word of its own. Run and the option readers share the cursor
 * next_: a word taken as a value moves it on and gets no token. Nothing is refused here: unknown,
 * malformed and valueless options are marked in their tokens, for the caller to judge.
 */
#include "internal/shell/scan.h"

namespace shell {

Word ScanWord(std::string_view word) {
  Word scanned;
  if (word == "--") {
    scanned.shape = WordShape::EndMark;
  } else if (word.size() >= 3 && word.starts_with("--")) {
    scanned.shape = WordShape::Long;
    std::string_view body = word.substr(2);
    std::size_t equals = body.find('=');
    scanned.name = body.substr(0, equals);
    // An empty text after "=" still sets attached, so "--out=" has an empty value and does not
    // take the next word.
    if (equals != std::string_view::npos) scanned.attached = body.substr(equals + 1);
  } else if (word.size() >= 2 && word[0] == '-') {
    scanned.shape = WordShape::Shorthands;
    scanned.name = word.substr(1);
  }
  return scanned;
}

namespace {

// One pass over the words; an option that takes the next word moves the
// pass past it.
class Scanner {
 public:
  Scanner(const std::vector<std::string>& words, const OptionSet& options, ScanRules rules)
      : words_(words), options_(options), rules_(rules) {}

  std::vector<Token> Run() {
    while (next_ < words_.size()) {
      std::size_t at = next_++;
      std::string_view text = words_[at];
      Word word = ScanWord(text);
      // This comes before the shape, so a second "--" is an argument, not another end mark.
      if (ended_) {
        add(TokenKind::Positional, at);
        continue;
      }
      switch (word.shape) {
        case WordShape::EndMark:
          add(TokenKind::EndMark, at);
          ended_ = true;
          break;
        case WordShape::Long:
          readLong(at, word);
          break;
        case WordShape::Shorthands:
          readGroup(at, word.name);
          break;
        case WordShape::Plain:
          add(TokenKind::Positional, at);
          break;
      }
    }
    return std::move(tokens_);
  }

 private:
  // The returned reference holds only until the next add, which may move the vector's storage, so
  // finish one token before adding another.
  Token& add(TokenKind kind, std::size_t at) {
    Token& token = tokens_.emplace_back();
    token.kind = kind;
    token.word = at;
    token.text = words_[at];
    return token;
  }

  const ShellOption* known(const ShellOption* option) const {
    if (option && option->builtInHelp && !rules_.builtInHelp) return nullptr;
    return option;
  }

  static bool takesNoValue(const ShellOption* option) {
    return option && !option->noValueDefault.empty();
  }

  // The value of an option written without one: its no-value default, else the next word.
  void takeValue(Token& token) {
    // An unknown option is null here and so falls to the next word. With no word left, source and
    // value keep their defaults, Missing and empty.
    if (takesNoValue(token.option)) {
      token.source = ValueSource::NoValueDefault;
      token.value = token.option->noValueDefault;
    } else if (next_ < words_.size()) {
      token.source = ValueSource::NextWord;
      token.value = words_[next_++];
    }
  }

  static void attach(Token& token, std::string_view value) {
    token.source = ValueSource::Attached;
    token.value = value;
  }

  void readLong(std::size_t at, const Word& word) {
    Token& token = add(TokenKind::Option, at);
    token.longForm = true;
    token.name = word.name;
    token.malformed = word.name.empty() || word.name[0] == '-';
    if (!token.malformed) token.option = known(options_.Lookup(word.name));
    if (word.attached) {
      attach(token, *word.attached);
    } else {
      takeValue(token);
    }
  }

  void readGroup(std::size_t at, std::string_view letters) {
    if (!rules_.letterByLetter && (letters.size() != 1 || letters[0] == '=')) {
      add(TokenKind::Skipped, at);
      return;
    }
    while (!letters.empty()) {
      // Test runners hand such arguments ("-test.v") to the programs they
      // start: the rest of the group from "test." on is passed over.
      if (letters.starts_with("test.")) {
        add(TokenKind::Skipped, at);
        return;
      }
      Token& token = add(TokenKind::Option, at);
      token.name = letters.substr(0, 1);
      token.group = letters;
      token.option = known(options_.LookupShorthand(letters[0]));
      // A value after "=" needs at least one character: "-o=x" gives "x", but in "-o=" the "="
      // itself becomes the value below. Standing before the no-value test, this also lets
      // "-q=false" give a bool a value.
      if (letters.size() > 2 && letters[1] == '=') return attach(token, letters.substr(2));
      if (takesNoValue(token.option)) {
        takeValue(token);
        letters.remove_prefix(1);
        continue;
      }
      if (letters.size() > 1) return attach(token, letters.substr(1));
      return takeValue(token);
    }
  }

  const std::vector<std::string>& words_;
  const OptionSet& options_;
  const ScanRules rules_;
  std::vector<Token> tokens_;
  std::size_t next_ = 0;
  bool ended_ = false;
};

}  // namespace

std::vector<Token> Tokenize(const std::vector<std::string>& words, const OptionSet& options,
                            ScanRules rules) {
  return Scanner(words, options, rules).Run();
}

}  // namespace shell

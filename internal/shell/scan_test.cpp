#include "internal/shell/scan.h"

#include <gtest/gtest.h>

#include "internal/shell/built_ins.h"
#include "internal/shell/resolve.h"

namespace shell {
namespace {

using Words = std::vector<std::string>;

// A set with a bool (-q), a text (-o), the shell's --help and a letter "="
// taken by nothing.
struct Options {
  Options() {
    DefineBool(set, "quiet", "q", quiet, false, "");
    DefineString(set, "out", "o", out, "", "");
    DefineSwitch(set, "help", "h", "").builtInHelp = true;
  }
  OptionSet set;
  bool quiet = false;
  std::string out;
};

// One token as text: "--name" or "-x" ("?" when unknown, "!" when
// malformed), then "=value" (attached), "~value" (no-value default),
// " value" (next word) or "..." (missing); words as "arg:", "skip:" and "--".
std::string describe(const Token& token) {
  switch (token.kind) {
    case TokenKind::EndMark:
      return "--";
    case TokenKind::Positional:
      return "arg:" + std::string(token.text);
    case TokenKind::Skipped:
      return "skip:" + std::string(token.text);
    case TokenKind::Option:
      break;
  }
  std::string text = (token.longForm ? "--" : "-") + std::string(token.name);
  if (token.malformed) text += "!";
  if (!token.option) text += "?";
  switch (token.source) {
    case ValueSource::Attached:
      return text + "=" + std::string(token.value);
    case ValueSource::NoValueDefault:
      return text + "~" + std::string(token.value);
    case ValueSource::NextWord:
      return text + " " + std::string(token.value);
    case ValueSource::Missing:
      return text + "...";
  }
  return text;
}

Words describeAll(const Words& words, ScanRules rules = {}) {
  Options options;
  Words described;
  for (const Token& token : Tokenize(words, options.set, rules)) {
    described.push_back(describe(token));
  }
  return described;
}

TEST(Tokenize, ReadsTheOptionSyntax) {
  const std::pair<Words, Words> cases[] = {
      {{"--out", "x", "y"}, {"--out x", "arg:y"}},
      {{"--out=x"}, {"--out=x"}},
      {{"--out=", "y"}, {"--out=", "arg:y"}},
      {{"--out"}, {"--out..."}},
      // The next word is the value, whatever it looks like.
      {{"--out", "--", "-q"}, {"--out --", "-q~true"}},
      {{"--quiet", "x"}, {"--quiet~true", "arg:x"}},
      {{"--quiet=false"}, {"--quiet=false"}},
      // An unknown option takes a value like any option that is not a bool.
      {{"--nope", "x", "y"}, {"--nope? x", "arg:y"}},
      {{"-x", "y"}, {"-x? y"}},
      {{"---x", "y"}, {"---x!? y"}},
      {{"--=x", "y"}, {"--!?=x", "arg:y"}},
      // Groups: letters that take no value, then one that takes the rest or the next word.
      {{"-qox"}, {"-q~true", "-o=x"}},
      {{"-qo", "x"}, {"-q~true", "-o x"}},
      {{"-o=x"}, {"-o=x"}},
      {{"-o="}, {"-o=="}},
      {{"-q="}, {"-q~true", "-=?..."}},
      {{"-qq"}, {"-q~true", "-q~true"}},
      {{"-h", "x"}, {"-h~true", "arg:x"}},
      {{"-test.v", "x"}, {"skip:-test.v", "arg:x"}},
      {{"-qtest.x"}, {"-q~true", "skip:-qtest.x"}},
      {{"-otest.x"}, {"-o=test.x"}},
      // After "--" every word is positional; "-" and "" always are.
      {{"a", "--", "-q", "--"}, {"arg:a", "--", "arg:-q", "arg:--"}},
      {{"-", ""}, {"arg:-", "arg:"}},
  };
  for (const auto& [words, expected] : cases) {
    EXPECT_EQ(describeAll(words), expected) << words[0];
  }
}

TEST(Tokenize, RulesOfOtherReaders) {
  ScanRules noHelp;
  noHelp.builtInHelp = false;
  EXPECT_EQ(describeAll({"-h", "x"}, noHelp), (Words{"-h? x"}));
  EXPECT_EQ(describeAll({"--help", "x"}, noHelp), (Words{"--help? x"}));
  EXPECT_EQ(describeAll({"--help=1", "x"}, noHelp), (Words{"--help?=1", "arg:x"}));

  ScanRules wholeGroups;
  wholeGroups.letterByLetter = false;
  const std::pair<Words, Words> cases[] = {
      {{"-o", "x"}, {"-o x"}},
      {{"-q", "x"}, {"-q~true", "arg:x"}},
      {{"-x", "y"}, {"-x? y"}},
      {{"-qo", "x"}, {"skip:-qo", "arg:x"}},
      {{"-o=x", "y"}, {"skip:-o=x", "arg:y"}},
      {{"-=", "y"}, {"skip:-=", "arg:y"}},
      {{"-test.v", "y"}, {"skip:-test.v", "arg:y"}},
      {{"--out", "x"}, {"--out x"}},
  };
  for (const auto& [words, expected] : cases) {
    EXPECT_EQ(describeAll(words, wholeGroups), expected) << words[0];
  }
}

TEST(Tokenize, IndexesTheWords) {
  Options options;
  Words words = {"a", "-qo", "x", "--", "b"};
  std::vector<Token> tokens = Tokenize(words, options.set);
  std::vector<std::size_t> indexes;
  for (const Token& token : tokens) indexes.push_back(token.word);
  EXPECT_EQ(indexes, (std::vector<std::size_t>{0, 1, 1, 3, 4}));
}

// Resolution's own rules, on a tree whose root has a bool shorthand, so
// that a group of letters could take the next word if it were read.
struct Tree {
  Tree() {
    root.use = "tool";
    root.action = noAction;
    DefineBool(PersistentOptions(root), "quiet", "q", quiet, false, "");
    DefineString(PersistentOptions(root), "out", "o", out, "", "");
    auto run = std::make_unique<ShellCommand>();
    run->use = "run";
    run->action = noAction;
    AddChild(root, std::move(run));
    FinishTree(root);
  }
  static base::Result<void> noAction(RunContext&, const Words&) { return {}; }
  ShellCommand root;
  bool quiet = false;
  std::string out;
};

TEST(Resolution, ReadsOptionWordsByItsOwnRules) {
  struct Case {
    Words args;
    std::string chosen;
    std::string error;  // the first line of it
  };
  const Case cases[] = {
      {{"-q", "run"}, "run", ""},
      {{"-o", "x", "run"}, "run", ""},
      {{"-o=x", "run"}, "run", ""},
      // -h and --help are not defined yet: they take the next word.
      {{"-h", "run"}, "tool", ""},
      {{"--help", "run"}, "tool", ""},
      {{"--help=true", "run"}, "run", ""},
      // A group of letters, or a shorthand word holding "=", is passed over
      // alone, even where the parse would read a value from the next word.
      {{"-qo", "run"}, "run", ""},
      {{"-qo", "x", "run"}, "tool", "unknown command \"x\" for \"tool\""},
      {{"-q=", "run"}, "run", ""},
      {{"-=", "run"}, "run", ""},
      // An option at the end takes its one following word: no command word is left.
      {{"--nope", "run"}, "tool", ""},
      {{"-x", "run"}, "tool", ""},
      {{"--", "run"}, "tool", ""},
      {{"", "-", "run"}, "run", ""},
      {{"-test.v", "run"}, "run", ""},
  };
  for (const Case& c : cases) {
    Tree tree;
    Resolution found = Resolve(tree.root, c.args);
    EXPECT_EQ(found.command->Name(), c.chosen) << c.args[0] << " " << c.args[1];
    std::string error = found.error ? found.error->message() : "";
    EXPECT_EQ(error.substr(0, error.find('\n')), c.error) << c.args[0];
  }
}

TEST(Resolution, RemovesTheWordThatNamedTheCommand) {
  Tree tree;
  Resolution found = Resolve(tree.root, {"-o", "run", "run", "-q", "run"});
  EXPECT_EQ(found.command->Name(), "run");
  EXPECT_EQ(found.rest, (Words{"-o", "run", "-q", "run"}));
  EXPECT_EQ(found.CalledAs(), "run");
}

}  // namespace
}  // namespace shell

/*
 * Pins the exact roff that the escaping functions and RoffWriter produce, by comparing whole
 * strings. A doubled backslash in an expected text is a single one in the output.
 */
#include "tools/docgen/roff.h"

#include <gtest/gtest.h>

namespace docgen {
namespace {

struct EscapeCase {
  std::string text;
  Hyphens hyphens;
  std::string roff;
};

TEST(Roff, Escape) {
  // Some rows differ only in where a character stands: a dot is guarded at the start of a line,
  // also after a line end, but not in "a.b". A word that starts with a hyphen has its inner
  // hyphens changed too.
  const EscapeCase cases[] = {
      {"plain words", Hyphens::Prose, "plain words"},
      {"C:\\dir\\file", Hyphens::Prose, "C:\\edir\\efile"},
      {".hidden", Hyphens::Prose, "\\&.hidden"},
      {"'quoted", Hyphens::Prose, "\\&'quoted"},
      {"first\n.second\n'third", Hyphens::Prose, "first\n\\&.second\n\\&'third"},
      {"a.b 'c'", Hyphens::Prose, "a.b 'c'"},
      {"self-signed", Hyphens::Prose, "self-signed"},
      {"use --output-dir or -n", Hyphens::Prose, "use \\-\\-output\\-dir or \\-n"},
      {"(--no-descriptions) `-v`", Hyphens::Prose, "(\\-\\-no\\-descriptions) `\\-v`"},
      {"-v then mid-word", Hyphens::Prose, "\\-v then mid-word"},
      {"get-map", Hyphens::Literal, "get\\-map"},
      {"a\tb", Hyphens::Prose, "a b"},
      {"caf\xc3\xa9", Hyphens::Prose, "caf\\[u00E9]"},
      {"bad \xff byte", Hyphens::Prose, "bad \\[uFFFD] byte"},
  };
  for (const EscapeCase& c : cases) {
    EXPECT_EQ(Escape(c.text, c.hyphens), c.roff) << c.text;
  }
}

TEST(Roff, UsageLineSetsPathBoldAndBracketedWordsItalic) {
  // The rest begins with a space, which has to come out after the bold path has ended.
  EXPECT_EQ(UsageLine("keyvane help", " [command] [flags]"),
            "\\fB\\%keyvane help\\fR \\%[\\fIcommand\\fR] \\%[\\fIflags\\fR]");
  EXPECT_EQ(UsageLine("certloom generate", ""), "\\fB\\%certloom generate\\fR");
  EXPECT_EQ(UsageLine("keyvane completion", " bash"), "\\fB\\%keyvane completion\\fR bash");
}

// A \% inside a word is a hyphenation point: only the word's start may have one.
TEST(Roff, OneWordNeitherBreaksNorHyphenates) {
  EXPECT_EQ(OneWord("[" + Bold("--data-dir") + " " + Italic("DIR") + "]"),
            "\\%[\\fB\\-\\-data\\-dir\\fR\\ \\fIDIR\\fR]");
}

// Each piece of prose is escaped as if it began a line; \\& prints nothing.
TEST(Roff, InlineCodeSetsCodeSpansBold) {
  EXPECT_EQ(InlineCode("`GET` answers `200`, or `404`."),
            "\\fB\\%GET\\fR answers \\fB\\%200\\fR, or \\fB\\%404\\fR\\&.");
  // A backtick without a partner opens no code span and is kept.
  EXPECT_EQ(InlineCode("an odd ` quote"), "an odd ` quote");
}

TEST(Roff, MacroArgumentsAreQuotedAndLinesNeverBlank) {
  RoffWriter page;
  page.title("key-vane", "1", "pkg 1.0", "User Commands");
  page.subsection("say \"hi\"");
  page.tagged("\\fB\\-x\\fR", "first\n\nsecond");
  // The title is put in capitals, the empty quoted field is the date, a quote inside an argument
  // becomes \(dq, and the blank line in the tagged body is dropped.
  EXPECT_EQ(page.text(),
            ".TH \"KEY\\-VANE\" 1 \"\" \"pkg 1.0\" \"User Commands\"\n"
            ".SS \"say \\(dqhi\\(dq\"\n"
            ".TP\n\\fB\\-x\\fR\nfirst\nsecond\n");
}

}  // namespace
}  // namespace docgen

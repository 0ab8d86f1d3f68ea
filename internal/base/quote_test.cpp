/*
 * Tests the quoting functions against exact output, and the error type's wrapping and throwing.
 */
#include "internal/base/quote.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/base/error.h"

namespace base {
namespace {

TEST(Quote, EscapesLikeMessagesExpect) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"gt", "\"gt\""},
      {"", "\"\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\n\t\r\a\b\f\v", "\"\\n\\t\\r\\a\\b\\f\\v\""},
      {std::string("\x00\x1f\x7f", 3), "\"\\x00\\x1f\\x7f\""},
      {"caf\xc3\xa9 \xe2\x9c\x93", "\"caf\xc3\xa9 \xe2\x9c\x93\""},
      {"\xff"
       "a\xc3",
       "\"\\xffa\\xc3\""},
      {"\xc2\x85\xe2\x80\xa8\xef\xbb\xbf", "\"\\u0085\\u2028\\ufeff\""},
      {"\xf3\xa0\x80\x81", "\"\\U000e0001\""},
  };
  for (const auto& c : cases) EXPECT_EQ(Quote(c.in), c.want) << c.in;
}

TEST(Quote, SingleCharacters) {
  EXPECT_EQ(QuoteChar('x'), "'x'");
  EXPECT_EQ(QuoteChar('\''), "'\\''");
  EXPECT_EQ(QuoteChar('"'), "'\"'");
  EXPECT_EQ(QuoteChar('\n'), "'\\n'");
}

// "tab\there" keeps its back-quotes because tab is the one control character allowed there, while
// the newline forces double quotes. The empty word still shows up, as an empty pair of
// back-quotes.
TEST(Quote, BackQuotedListFallsBackPerWord) {
  std::vector<std::string> words = {"foo", "a`b", "tab\there", "nl\n", ""};
  EXPECT_EQ(BackQuoteList(words), "[`foo` \"a`b\" `tab\there` \"nl\\n\" ``]");
  // C1 controls call for double quotes, a format character such as U+FEFF
  // does not; a byte that is not UTF-8 is escaped there.
  std::vector<std::string> others = {"\xff", "a\uFEFFb", "\u0085", "\x7f", "\u00A0"};
  EXPECT_EQ(BackQuoteList(others), "[\"\\xff\" `a\uFEFFb` \"\\u0085\" \"\\x7f\" `\u00A0`]");
  EXPECT_EQ(BackQuoteList(std::vector<std::string>{}), "[]");
  EXPECT_EQ(PlainList(std::vector<std::string>{"a", "b c"}), "[a b c]");
}

// The cause's message replaces %w wherever it stands, even mid-text, and the cause also stays
// reachable through cause().
TEST(Error, WrapPutsCauseInPlaceAndKeepsIt) {
  Error cause("open x: no such file");
  Error wrapped = Error::Wrap("reading config file: %w", cause);
  EXPECT_EQ(wrapped.message(), "reading config file: open x: no such file");
  ASSERT_NE(wrapped.cause(), nullptr);
  EXPECT_EQ(wrapped.cause()->message(), "open x: no such file");
  EXPECT_EQ(Error::Wrap("a %w b", Error("c")).message(), "a c b");
}

TEST(Error, ValueOrStopThrowsTheError) {
  Result<int> ok = 3;
  EXPECT_EQ(ValueOrStop(ok), 3);
  Result<int> bad = Fail("boom");
  try {
    ValueOrStop(bad);
    FAIL();
  } catch (const Stop& stop) {
    EXPECT_EQ(stop.error().message(), "boom");
    EXPECT_STREQ(stop.what(), "boom");
  }
}

}  // namespace
}  // namespace base

#include "pkg/pki/pem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pki {
namespace {

struct Case {
  const char* name;
  std::string input;
  std::optional<std::string> label;  // nullopt: no block passes
  std::string bytes;
  bool hasHeaders = false;
};

const std::vector<Case> kFirstBlockCases = {
    {"plain", "-----BEGIN X-----\nQUJD\n-----END X-----\n", "X", "ABC"},
    {"no final line feed", "-----BEGIN X-----\nQUJD\n-----END X-----", "X", "ABC"},
    {"text before is skipped",
     "comment: yes\nsome text\n-----BEGIN X-----\nQUJD\n-----END X-----\n", "X", "ABC"},
    {"begin line must start a line", "xx-----BEGIN X-----\nQUJD\n-----END X-----\n", std::nullopt,
     ""},
    {"carriage returns", "-----BEGIN X-----\r\nQUJD\r\nRUY=\r\n-----END X-----\r\n", "X", "ABCEF"},
    {"spaces and tabs in the base64", "-----BEGIN X-----\n Q U\tJD \n\tRQ==\n-----END X-----\n",
     "X", "ABCE"},
    {"trailing blanks on begin and end lines", "-----BEGIN X----- \t\nQUJD\n-----END X-----  \n",
     "X", "ABC"},
    {"headers are skipped and noted",
     "-----BEGIN X-----\nProc-Type: 4,ENCRYPTED\nDEK-Info: A,B\n\nQUJD\n-----END X-----\n", "X",
     "ABC", true},
    {"empty body", "-----BEGIN X-----\n-----END X-----\n", "X", ""},
    {"empty body after headers", "-----BEGIN X-----\nk: v\n-----END X-----\n", "X", "", true},
    {"label with spaces", "-----BEGIN PRIVATE KEY-----\nQUJD\n-----END PRIVATE KEY-----\n",
     "PRIVATE KEY", "ABC"},
    {"first of two blocks",
     "-----BEGIN A-----\nQUJD\n-----END A-----\n-----BEGIN B-----\nRA==\n-----END B-----\n", "A",
     "ABC"},
    {"begin line without closing dashes is passed over",
     "-----BEGIN A----\nQUJD\n-----END A-----\n-----BEGIN B-----\nRA==\n-----END B-----\n", "B",
     "D"},
    {"end label differs", "-----BEGIN A-----\nQUJD\n-----END B-----\n", std::nullopt, ""},
    {"end label differs, next block passes",
     "-----BEGIN A-----\nQUJD\n-----END B-----\n-----BEGIN C-----\nRA==\n-----END C-----\n", "C",
     "D"},
    {"end label is a prefix", "-----BEGIN AB-----\nQUJD\n-----END A-----\n", std::nullopt, ""},
    {"text after the end line", "-----BEGIN A-----\nQUJD\n-----END A----- x\n", std::nullopt, ""},
    {"no end line", "-----BEGIN A-----\nQUJD\n", std::nullopt, ""},
    {"begin line alone", "-----BEGIN A-----", std::nullopt, ""},
    {"bad base64 is passed over",
     "-----BEGIN A-----\nQU*D\n-----END A-----\n-----BEGIN B-----\nRA==\n-----END B-----\n", "B",
     "D"},
    {"missing padding", "-----BEGIN A-----\nRA\n-----END A-----\n", std::nullopt, ""},
    {"data after padding", "-----BEGIN A-----\nRA==QUJD\n-----END A-----\n", std::nullopt, ""},
    {"too much padding", "-----BEGIN A-----\nR===\n-----END A-----\n", std::nullopt, ""},
    {"nested begin inside a failed block",
     "-----BEGIN A-----\n-----BEGIN B-----\nRA==\n-----END B-----\n", "B", "D"},
    {"empty input", "", std::nullopt, ""},
    {"text only", "hello\nworld\n", std::nullopt, ""},
};

TEST(FirstPemBlockTest, Table) {
  for (const auto& c : kFirstBlockCases) {
    SCOPED_TRACE(c.name);
    auto block = FirstPemBlock(c.input);
    ASSERT_EQ(block.has_value(), c.label.has_value());
    if (!block) continue;
    EXPECT_EQ(block->label, *c.label);
    EXPECT_EQ(block->bytes, c.bytes);
    EXPECT_EQ(block->hasHeaders, c.hasHeaders);
  }
}

TEST(PemReaderTest, YieldsBlocksInOrderSkippingBrokenOnes) {
  std::string data =
      "intro\n"
      "-----BEGIN A-----\nQUJD\n-----END A-----\n"
      "between\n"
      "-----BEGIN B-----\nk: v\n\nRA==\n-----END B-----\n"
      "-----BEGIN BROKEN-----\nQU*D\n-----END BROKEN-----\n"
      "-----BEGIN C-----\n-----END C-----\n"
      "trailer\n";
  PemReader reader(data);
  std::vector<std::pair<std::string, bool>> seen;
  while (auto block = reader.Next()) seen.emplace_back(block->label, block->hasHeaders);
  std::vector<std::pair<std::string, bool>> want = {{"A", false}, {"B", true}, {"C", false}};
  EXPECT_EQ(seen, want);
  EXPECT_FALSE(reader.Next().has_value());
}

TEST(EncodePemTest, LinesOf64AndRoundTrip) {
  struct {
    std::size_t size;
    std::vector<std::size_t> lineLengths;  // of the base64 lines
  } cases[] = {{0, {}}, {1, {4}}, {48, {64}}, {49, {64, 4}}, {138, {64, 64, 56}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    std::string der;
    for (std::size_t i = 0; i < c.size; ++i) der.push_back(static_cast<char>(i * 37 + 11));
    std::string pem = EncodePem("PRIVATE KEY", der);

    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at; (at = pem.find('\n', start)) != std::string::npos; start = at + 1) {
      lines.push_back(pem.substr(start, at - start));
    }
    EXPECT_EQ(start, pem.size()) << "text after the last line feed";
    ASSERT_EQ(lines.size(), c.lineLengths.size() + 2);
    EXPECT_EQ(lines.front(), "-----BEGIN PRIVATE KEY-----");
    EXPECT_EQ(lines.back(), "-----END PRIVATE KEY-----");
    for (std::size_t i = 0; i < c.lineLengths.size(); ++i) {
      EXPECT_EQ(lines[i + 1].size(), c.lineLengths[i]);
    }

    auto block = FirstPemBlock(pem);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(block->bytes, der);
  }
}

TEST(EncodePemTest, KnownText) {
  EXPECT_EQ(EncodePem("CERTIFICATE", "AB"),
            "-----BEGIN CERTIFICATE-----\nQUI=\n-----END CERTIFICATE-----\n");
  EXPECT_EQ(EncodePem("X", "\xff\xfe\xfd\xfc"), "-----BEGIN X-----\n//79/A==\n-----END X-----\n");
}

}  // namespace
}  // namespace pki

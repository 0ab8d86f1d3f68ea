/*
 * Checks the README extraction on small texts held in the tests: the splitting into blocks, the
 * choice of blocks for a program, the joining of a paragraph, and the wording of two errors.
 */
#include "tools/docgen/readme_examples.h"

#include <gtest/gtest.h>

namespace docgen {
namespace {

// The certloom line under "## Next" must stay out of the results, and the continuation line keeps
// four of its eight spaces.
constexpr std::string_view kReadme =
    "# Tools\n"
    "\n"
    "## Using them\n"
    "\n"
    "    mkdir pki\n"
    "    certloom generate ca --name ca \\\n"
    "        --output-dir pki\n"
    "\n"
    "    keyvane get db\n"
    "\n"
    "Prose between blocks.\n"
    "\n"
    "    keyvane del db\n"
    "\n"
    "## Next\n"
    "\n"
    "    certloom later\n";

TEST(ReadmeExamples, TakesTheSectionsCodeBlocks) {
  auto blocks = ReadmeExamples(kReadme, "## Using them");
  ASSERT_TRUE(blocks) << blocks.error().message();
  std::vector<ExampleBlock> expected = {
      {"mkdir pki", "certloom generate ca --name ca \\", "    --output-dir pki"},
      {"keyvane get db"},
      {"keyvane del db"},
  };
  EXPECT_EQ(*blocks, expected);
  EXPECT_EQ(ExamplesFor(*blocks, "certloom"),
            std::vector<ExampleBlock>(expected.begin(), expected.begin() + 1));
  // keyvane last runs in the third block, so the certloom set-up before it is included as well.
  EXPECT_EQ(ExamplesFor(*blocks, "keyvane"), expected);
  EXPECT_TRUE(ExamplesFor(*blocks, "keyvane-devserver").empty());
}

TEST(ReadmeExamples, TakesAParagraphByItsOpening) {
  // The paragraph covers two source lines, which come back joined by one space.
  constexpr std::string_view readme =
      "## Server\n\nIt serves.\n\nThe protocol: one `GET`\nper key.\n\n    server --x\n";
  EXPECT_EQ(ReadmeParagraph(readme, "## Server", "The protocol:").value(), "one `GET` per key.");
  EXPECT_EQ(ReadmeParagraph(readme, "## Server", "Nothing:").error().message(),
            "README section \"## Server\" has no paragraph that begins with \"Nothing:\"");
}

TEST(ReadmeExamples, AMissingSectionIsAnError) {
  auto blocks = ReadmeExamples(kReadme, "## Examples");
  ASSERT_FALSE(blocks);
  EXPECT_EQ(blocks.error().message(), "README has no section \"## Examples\" with the examples");
}

}  // namespace
}  // namespace docgen

/*
 * Runs YamlQuoted over a table of inputs: backslashes, double quotes and control bytes, DEL
 * included, must come out escaped, while the UTF-8 bytes of an accented letter pass unchanged.
 */
#include "tools/devserver/config_hint.h"

#include <gtest/gtest.h>

namespace devserver {
namespace {

TEST(YamlQuoted, EscapesWhatEndsOrBendsADoubleQuotedScalar) {
  const std::pair<std::string, std::string> cases[] = {
      {"/home/me/pki/ca.crt", R"("/home/me/pki/ca.crt")"},
      {R"(C:\Users\me\ca.crt)", R"("C:\\Users\\me\\ca.crt")"},
      {"a \"b\": #c", R"("a \"b\": #c")"},
      {"tab\there\nnl\x7f", R"("tab\x09here\x0anl\x7f")"},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
  };
  for (const auto& [text, quoted] : cases) EXPECT_EQ(YamlQuoted(text), quoted) << text;
}

}  // namespace
}  // namespace devserver

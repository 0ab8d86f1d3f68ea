// Command lines of arbitrary words: each run ends in a result, help or a
// report, never in a crash (the sanitizer build checks the memory side).
#include <gtest/gtest.h>

#include <random>

#include "tests/shell/program_trees.h"

namespace shell {
namespace {

using fixtures::NewCertloomTree;
using fixtures::NewKeyvaneTree;
using fixtures::RunLine;
using Args = std::vector<std::string>;

// A failed ASSERT leaves only this helper, so the caller's loop goes on to its next command line.
// The command has to be set in failed runs too. With an error, the report must open the error
// stream with the message unchanged; without one, the text "Error: " may not occur anywhere in
// that stream.
void expectOneOutcome(const fixtures::RunResult& run) {
  ASSERT_NE(run.command, nullptr);
  if (run.error) {
    EXPECT_TRUE(run.err.starts_with("Error: " + run.error->message() + "\n")) << run.err;
  } else {
    EXPECT_EQ(run.err.find("Error: "), std::string::npos) << run.err;
  }
}

TEST(BadInput, OddWords) {
  const Args lines[] = {
      {"--"},
      {"--", "get"},
      {"get", "--", "--", "-"},
      {"-"},
      {""},
      {"", "", ""},
      {"-h"},
      {"--help"},
      {"--value"},
      {"-v"},
      {"set-map", "k", "-v"},
      {"set-map", "k", "-v", ""},
      {"set-map", "k", "-v", "\""},
      {"set-map", "k", "-v", "\"\""},
      {"set-map", "k", "-v", "==\""},
      {"set-map", "k", "-v", "\"=\"=\""},
      {"set-map", "k", "-v", ",,,=,="},
      {"set-map", "k", "-v", "\r\n\r\n=="},
      {"set-map", "k", "-v", "a=\r"},
      {"set-map", "k", "-f"},
      {"set-map", "k", "-f="},
      {"set-map", "k", "-=x"},
      {"set-map", "k", "--=", "--"},
      {"set-array", "k", "-vtest.v"},
      {"set-array", "k", "-test."},
      {"get", "-\xff", "k"},
      {"get", "--\xff\xfe", "k"},
      {"\xff\xfe", "get"},
      {"get", std::string("a\0b", 3)},
      {"get", "-h=", "k"},
      {"help", "", "--", "get"},
      {"help", "help", "help"},
      {"help", "-h"},
      {"help", "--nope"},
  };
  // Each command line meets new trees, so values stored by one line can't change the outcome of
  // the next.
  for (const Args& args : lines) {
    auto keyvane = NewKeyvaneTree();
    expectOneOutcome(RunLine(*keyvane->root, args));
    auto certloom = NewCertloomTree();
    expectOneOutcome(RunLine(*certloom->root, args));
  }
}

TEST(BadInput, RandomCommandLines) {
  const std::vector<std::string> pieces = {
      "get",         "set",          "set-map",   "set-array", "help",   "generate", "ca",
      "server-cert", "--",           "-",         "-h",        "--help", "-v",       "--value",
      "-f",          "--value-file", "--name",    "-n",        "--ips",  "=",        "a=1",
      "a=1,b=2",     "\"",           "\"a=1\",b", "-test.x",   "--x=",   "",         ","};
  // The fixed seed repeats the same command lines in each run. The engine's sequence is set by the
  // C++ standard and is reduced with % rather than a library distribution, whose results may
  // differ between implementations.
  std::mt19937 random(20240601);
  for (int round = 0; round < 2000; ++round) {
    Args args;
    // Zero to six words; zero gives a command line without words.
    int count = static_cast<int>(random() % 7);
    for (int i = 0; i < count; ++i) {
      std::string word = pieces[random() % pieces.size()];
      // About one word in five gets zero to three extra bytes, with NUL and bytes above 127 among
      // the possible ones; a count of zero leaves the word as it was.
      if (random() % 5 == 0) {
        // Splice in arbitrary bytes.
        for (int j = static_cast<int>(random() % 4); j > 0; --j)
          word.push_back(char(random() % 256));
      }
      args.push_back(std::move(word));
    }
    auto keyvane = NewKeyvaneTree();
    expectOneOutcome(RunLine(*keyvane->root, args));
    auto certloom = NewCertloomTree();
    expectOneOutcome(RunLine(*certloom->root, args));
  }
}

}  // namespace
}  // namespace shell

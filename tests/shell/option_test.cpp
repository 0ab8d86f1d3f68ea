// Option values as the programs' commands take them from their words.
#include <gtest/gtest.h>

#include "internal/base/quote.h"
#include "tests/shell/program_trees.h"

namespace shell {
namespace {

using fixtures::NewKeyvaneTree;
using fixtures::RunLine;
using Args = std::vector<std::string>;
using Map = std::map<std::string, std::string>;

TEST(ArrayOption, Occurrences) {
  struct Case {
    Args options;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{"-v", "a", "-v", "b"}, {"a", "b"}},
      {{"-v", "a,b"}, {"a,b"}},
      {{"-vx"}, {"x"}},
      {{"-v=x"}, {"x"}},
      {{"-v="}, {"="}},
      {{"--value="}, {""}},
      {{"--value", "-x"}, {"-x"}},
      {{"--value", "--"}, {"--"}},
      {{"--value=a=b", "--value", " c "}, {"a=b", " c "}},
      {{"-v", "\"q\""}, {"\"q\""}},
  };
  for (const Case& c : cases) {
    auto tree = NewKeyvaneTree();
    Args args = {"set-array", "k"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    auto run = RunLine(*tree->root, args);
    ASSERT_FALSE(run.error) << run.err;
    ASSERT_TRUE(tree->values.arrayValue.has_value());
    EXPECT_EQ(*tree->values.arrayValue, c.expected) << c.options[0];
    ASSERT_EQ(tree->calls.size(), 1u);
    EXPECT_EQ(tree->calls[0].args, Args{"k"});
  }
}

TEST(MapOption, Occurrences) {
  struct Case {
    Args options;
    Map expected;
  };
  const Case cases[] = {
      {{"-v", "a=1", "-v", "b=2"}, {{"a", "1"}, {"b", "2"}}},
      {{"-v", "a=1,b=2"}, {{"a", "1"}, {"b", "2"}}},
      {{"-v", "a=1,2"}, {{"a", "1,2"}}},
      {{"-v", "\"a=1\""}, {{"a", "1"}}},
      {{"-v", "\"\"a=1\"\""}, {{"a", "1"}}},
      {{"-v", "a=b=c"}, {{"a", "b=c"}}},
      {{"-v", "a=1,\"b=x,y\""}, {{"a", "1"}, {"b", "x,y"}}},
      {{"-v", "a=1", "-v", "a=2"}, {{"a", "2"}}},
      {{"-v", "a=1,b"}, {{"a", "1,b"}}},
      {{"-v", "a=1,a=2"}, {{"a", "2"}}},
      {{"-v", "="}, {{"", ""}}},
      {{"-v", "=,="}, {{"", ""}}},
      {{"-v", "\"a=\"\"x\",b=2"}, {{"a", "\"x"}, {"b", "2"}}},
      {{"-v", "a=1,b=2\nc=3,d"}, {{"a", "1"}, {"b", "2"}}},
      {{"-v", "\n\na=1,b=2"}, {{"a", "1"}, {"b", "2"}}},
      {{"-v", "\"a=1\nb\",c=2"}, {{"a", "1\nb"}, {"c", "2"}}},
  };
  for (const Case& c : cases) {
    auto tree = NewKeyvaneTree();
    Args args = {"set-map", "k"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    auto run = RunLine(*tree->root, args);
    ASSERT_FALSE(run.error) << c.options[1] << ": " << run.err;
    ASSERT_TRUE(tree->values.mapValue.has_value());
    EXPECT_EQ(*tree->values.mapValue, c.expected) << c.options[1];
  }
}

TEST(MapOption, RejectedValues) {
  struct Case {
    std::string value;
    std::string cause;
  };
  const Case cases[] = {
      {"foo", "foo must be formatted as key=value"},
      {"", " must be formatted as key=value"},
      {"a=1,b,c=2", "b must be formatted as key=value"},
      {"a=1,,b=2", " must be formatted as key=value"},
      {"a=\"x\"\"y\",b=2", "parse error on line 1, column 3: bare \" in non-quoted-field"},
      {"a=\"1,b=2", "parse error on line 1, column 3: bare \" in non-quoted-field"},
      {"\"a=1,b=2", "parse error on line 1, column 9: extraneous or missing \" in quoted-field"},
      {"\"a=1\"x,b=2", "parse error on line 1, column 5: extraneous or missing \" in quoted-field"},
      {"a=1,\"b=2\nc=3\n",
       "parse error on line 3, column 1: extraneous or missing \" in quoted-field"},
  };
  for (const Case& c : cases) {
    auto tree = NewKeyvaneTree();
    auto run = RunLine(*tree->root, {"set-map", "k", "--value", c.value});
    ASSERT_TRUE(run.error) << c.value;
    EXPECT_EQ(run.error->message(),
              "invalid argument " + base::Quote(c.value) + " for \"-v, --value\" flag: " + c.cause);
    EXPECT_FALSE(tree->values.mapValue.has_value());
  }
}

}  // namespace
}  // namespace shell

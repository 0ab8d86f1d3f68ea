#include "internal/shell/option.h"

#include <gtest/gtest.h>

#include "internal/base/quote.h"
#include "internal/shell/csv.h"
#include "internal/shell/test_trees.h"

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
    ASSERT_TRUE(tree->arrayValue.has_value());
    EXPECT_EQ(*tree->arrayValue, c.expected) << c.options[0];
    ASSERT_EQ(tree->calls.size(), 1u);
    EXPECT_EQ(tree->calls[0].args, Args{"k"});
  }
}

TEST(ArrayOption, FirstOccurrenceReplacesDefault) {
  std::string kept;
  StringList list;
  OptionSet set;
  ShellOption& option =
      DefineStringArray(set, "list", "", list, std::vector<std::string>{"d1", "d2"}, "");
  EXPECT_EQ(option.defaultText, "[d1,d2]");
  ASSERT_TRUE(option.Set("a", true));
  ASSERT_TRUE(option.Set("b", false));
  EXPECT_EQ(*list, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(option.ValueText(), "[a,b]");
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
    ASSERT_TRUE(tree->mapValue.has_value());
    EXPECT_EQ(*tree->mapValue, c.expected) << c.options[1];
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
    EXPECT_FALSE(tree->mapValue.has_value());
  }
}

TEST(MapOption, TextFormForDefaults) {
  StringMap map;
  StringMap absent;
  OptionSet set;
  EXPECT_EQ(DefineStringMap(set, "m", "", map, Map{{"b", "x,y"}, {"a", "1"}}, "").defaultText,
            "[a=1,\"b=x,y\"]");
  EXPECT_EQ(DefineStringMap(set, "n", "", absent, std::nullopt, "").defaultText, "[]");
  EXPECT_FALSE(absent.has_value());
}

TEST(BoolOption, Values) {
  bool value = false;
  OptionSet set;
  ShellOption& option = DefineBool(set, "b", "", value, false, "");
  for (std::string_view text : {"1", "t", "T", "TRUE", "true", "True"}) {
    value = false;
    ASSERT_TRUE(option.Set(text, true));
    EXPECT_TRUE(value) << text;
  }
  for (std::string_view text : {"0", "f", "F", "FALSE", "false", "False"}) {
    value = true;
    ASSERT_TRUE(option.Set(text, true));
    EXPECT_FALSE(value) << text;
  }
  for (std::string_view text : {"", "yes", "tRUE", "2", " true"}) {
    auto set = option.Set(text, true);
    ASSERT_FALSE(set) << text;
    EXPECT_NE(set.error().message().find("invalid syntax"), std::string::npos);
  }
}

TEST(Definition, ProgrammingErrorsStop) {
  auto message = [](auto&& define) -> std::string {
    try {
      define();
    } catch (const base::Stop& stop) {
      return stop.error().message();
    }
    return "no stop";
  };
  ShellCommand command;
  command.use = "set-map [key]";
  std::string a, b, c;
  DefineString(LocalOptions(command), "value", "v", a, "", "");
  EXPECT_EQ(message([&] { DefineString(LocalOptions(command), "value", "", b, "", ""); }),
            "set-map flag redefined: value");
  EXPECT_EQ(message([&] { DefineString(LocalOptions(command), "other", "ab", b, "", ""); }),
            "\"ab\" shorthand is more than one ASCII character");
  EXPECT_EQ(message([&] { DefineString(LocalOptions(command), "other", "\xc3\xa9", b, "", ""); }),
            "\"\xc3\xa9\" shorthand is more than one ASCII character");
  EXPECT_EQ(message([&] { DefineString(LocalOptions(command), "other", "v", c, "", ""); }),
            "unable to redefine 'v' shorthand in \"set-map\" flagset: it's already used for "
            "\"value\" flag");
  EXPECT_EQ(message([&] {
              RequireOneOf(command, {"value", "missing"});
            }),
            "Failed to find flag \"missing\" and mark it as being in a one-required flag group");
  EXPECT_EQ(message([&] { MarkRequired(LocalOptions(command), "missing"); }),
            "no such flag -missing");
}

TEST(Definition, VariableTakesDefaultAtOnce) {
  std::string text = "old";
  StringList list = std::vector<std::string>{"old"};
  OptionSet set;
  DefineString(set, "t", "", text, "new", "");
  DefineStringArray(set, "l", "", list, std::nullopt, "");
  EXPECT_EQ(text, "new");
  EXPECT_FALSE(list.has_value());
}

std::unique_ptr<ShellCommand> commandUsing(std::string use) {
  auto command = std::make_unique<ShellCommand>();
  command->use = std::move(use);
  return command;
}

TEST(Tree, ChildrenAndLongestName) {
  ShellCommand root;
  root.use = "root";
  ShellCommand& a = AddChild(root, commandUsing("a-long-name x"));
  AddChild(root, commandUsing("bb"));
  EXPECT_EQ(root.LongestChildName(), 11u);
  EXPECT_EQ(a.Parent(), &root);
  try {
    AddChild(root, std::unique_ptr<ShellCommand>(&root));
    ADD_FAILURE() << "no stop";
  } catch (const base::Stop& stop) {
    EXPECT_EQ(stop.error().message(), "Command can't be a child of itself");
  }
}

TEST(Record, WriteAndReadBack) {
  const std::vector<std::vector<std::string>> records = {
      {"a", "b"}, {"a,b", "c\"d", ""}, {" lead", "x\ny"}, {""}};
  for (const auto& fields : records) {
    auto read = ReadRecord(WriteRecord(fields));
    ASSERT_TRUE(read) << WriteRecord(fields);
    if (fields == std::vector<std::string>{""}) {
      EXPECT_TRUE(read->empty());
    } else {
      EXPECT_EQ(*read, fields);
    }
  }
  EXPECT_EQ(WriteRecord(std::vector<std::string>{"a,b", "c\"d", "e"}), "\"a,b\",\"c\"\"d\",e");
}

}  // namespace
}  // namespace shell

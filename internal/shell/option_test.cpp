/*
 * Covers option values and their text forms, the errors and side effects of defining options, the
 * command tree and the comma-separated record format. The tests call Set directly and pass the
 * first-occurrence flag by hand, so no command line is parsed here.
 */
#include "internal/shell/option.h"

#include <gtest/gtest.h>

#include "internal/shell/command.h"
#include "internal/shell/csv.h"

namespace shell {
namespace {

using Args = std::vector<std::string>;
using Map = std::map<std::string, std::string>;

TEST(ArrayOption, FirstOccurrenceReplacesDefault) {
  std::string kept;
  StringList list;
  OptionSet set;
  ShellOption& option =
      DefineStringArray(set, "list", "", list, std::vector<std::string>{"d1", "d2"}, "");
  // The default is captured as text at definition; the Set calls below change only the list, which
  // ValueText reads afresh.
  EXPECT_EQ(option.defaultText, "[d1,d2]");
  ASSERT_TRUE(option.Set("a", true));
  ASSERT_TRUE(option.Set("b", false));
  EXPECT_EQ(*list, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(option.ValueText(), "[a,b]");
}

TEST(MapOption, TextFormForDefaults) {
  StringMap map;
  StringMap absent;
  OptionSet set;
  // Keys are sorted, so a comes before b although b is given first. The comma in b's value makes
  // the record writer quote the whole pair, not just the value.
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
    // Preset to the opposite of the expected result, so a Set that wrote nothing would fail the
    // check.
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
  // Runs one definition and returns the message it stopped with, or "no stop" when it went
  // through, which matches none of the expected texts.
  auto message = [](auto&& define) -> std::string {
    try {
      define();
    } catch (const base::Stop& stop) {
      return stop.error().message();
    }
    return "no stop";
  };
  ShellCommand command;
  // The messages below name the set "set-map", without the argument part of the use line.
  command.use = "set-map [key]";
  std::string a, b, c;
  DefineString(LocalOptions(command), "value", "v", a, "", "");
  EXPECT_EQ(message([&] { DefineString(LocalOptions(command), "value", "", b, "", ""); }),
            "set-map flag redefined: value");
  // The name "other" can be used again in the following cases because a refused definition adds
  // nothing to the set.
  EXPECT_EQ(message([&] { DefineString(LocalOptions(command), "other", "ab", b, "", ""); }),
            "\"ab\" shorthand is more than one ASCII character");
  // A single character on screen, but two bytes in UTF-8, and the length check counts bytes.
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

// Both variables start with old content, to show that a definition overwrites it, and that an
// absent default clears a list rather than leaving it alone.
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
  // Only the name counts: "a-long-name" has 11 characters, and the argument "x" after it is left
  // out.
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
    // The one record that does not survive the round trip: a single empty field reads back as a
    // record with no fields.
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

/*
 * Pins the text the JSON writers produce and the values, refusals and error messages the readers
 * give back. The first tests go through tables of fixed inputs, one for each direction and shape.
 * The later ones tie functions to each other: what is written must read back the same, and
 * expectInPlaceAgrees holds the in-place map reader and its printer to the ordinary reader and
 * IndentStringMap. Fixed, large and random inputs all go through that helper. The tests share no
 * state, so they can run in any order.
 */
#include "pkg/secretsclient/json.h"

#include <gtest/gtest.h>

#include <random>

namespace secretsclient {
namespace {

using List = std::vector<std::string>;
using Map = std::map<std::string, std::string>;

TEST(JsonWrite, EscapesExactlyTheServiceSet) {
  struct Case {
    std::string text;
    // The quoted string alone; the loop adds the brackets of the array around it.
    std::string json;
  } cases[] = {
      {"plain", R"("plain")"},
      {"\"\\", R"("\"\\")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\x01\x1f\0", 3), R"("\u0001\u001f\u0000")"},
      {"a<b>&c", R"("a\u003cb\u003e\u0026c")"},
      {"\u2028\u2029", R"("\u2028\u2029")"},
      {"/\x7f\u00e9\u20ac\U0001F600", "\"/\x7f\u00e9\u20ac\U0001F600\""},
      // Invalid UTF-8: each bad byte, and each byte of an encoded surrogate, becomes U+FFFD.
      {"a\xff"
       "b",
       "\"a\uFFFDb\""},
      {"\xed\xa0\x80", "\"\uFFFD\uFFFD\uFFFD\""},
      {"\xe2\x82", "\"\uFFFD\uFFFD\""},
  };
  for (const auto& c : cases) {
    // Strings are written only as part of a container, so each text goes in as a list of one.
    EXPECT_EQ(EncodeStringArray(List{c.text}), "[" + c.json + "]") << c.json;
  }
}

TEST(JsonWrite, CompactAndIndentedForms) {
  // A missing list and an empty one stay apart in the output: nullopt is null, an empty list is
  // [].
  EXPECT_EQ(EncodeStringArray(std::nullopt), "null");
  EXPECT_EQ(EncodeStringArray(List{}), "[]");
  EXPECT_EQ(EncodeStringArray(List{"a<b", "x&y"}), R"(["a\u003cb","x\u0026y"])");
  EXPECT_EQ(EncodeStringMap(std::nullopt), "null");
  EXPECT_EQ(EncodeStringMap(Map{}), "{}");
  // Byte order: upper case before lower case, and non-ASCII last.
  EXPECT_EQ(EncodeStringMap(Map{{"b", "1"}, {"a", "2"}, {"B", "3"}, {"\u00e9", "4"}}),
            "{\"B\":\"3\",\"a\":\"2\",\"b\":\"1\",\"\u00e9\":\"4\"}");

  // With no items the indented form has no line breaks either, because the one before the closing
  // bracket is written only after an item.
  EXPECT_EQ(IndentStringArray(std::nullopt), "null");
  EXPECT_EQ(IndentStringArray(List{}), "[]");
  EXPECT_EQ(IndentStringArray(List{"a", "<"}), "[\n  \"a\",\n  \"\\u003c\"\n]");
  EXPECT_EQ(IndentStringMap(std::nullopt), "null");
  EXPECT_EQ(IndentStringMap(Map{}), "{}");
  EXPECT_EQ(IndentStringMap(Map{{"b", "2"}, {"a", "&"}}),
            "{\n  \"a\": \"\\u0026\",\n  \"b\": \"2\"\n}");
}

TEST(JsonRead, ArraysForTheClient) {
  struct Case {
    std::string json;
    StringList expected;
  } cases[] = {
      {"null", std::nullopt},
      {" \t\r\nnull\n", std::nullopt},
      {"[]", List{}},
      {R"(["a",null])", List{"a", ""}},
      {R"( [ "x" , "y" ] )", List{"x", "y"}},
      {R"(["\"\\\/\b\f\n\r\t\u00e9\u0000"])", List{std::string("\"\\/\b\f\n\r\t\u00e9\0", 11)}},
      {R"(["\ud83d\ude00"])", List{"\U0001F600"}},
      // Lone surrogates and invalid bytes become U+FFFD; the escape after a
      // lone high surrogate is read on its own.
      {R"(["\ud83d", "\ude00", "\ud83dx", "\ud83d\u0041", "\ud83d\ud83d\ude00"])",
       List{"\uFFFD", "\uFFFD", "\uFFFDx", "\uFFFDA", "\uFFFD\U0001F600"}},
      {"[\"a\xff\xed\xa0\x80\"]", List{"a\uFFFD\uFFFD\uFFFD\uFFFD"}},
  };
  for (const auto& c : cases) {
    auto decoded = DecodeStringArray(c.json);
    // Stops the test here, since the next line reads a value that a failed decode does not have.
    ASSERT_TRUE(decoded) << c.json << ": " << decoded.error().message();
    EXPECT_EQ(*decoded, c.expected) << c.json;
  }
}

TEST(JsonRead, MapsForTheClient) {
  EXPECT_EQ(DecodeStringMap("null").value(), std::nullopt);
  EXPECT_EQ(DecodeStringMap("{}").value(), Map{});
  // Names are case-sensitive, so k and K are two members. Of the two k members the later one wins,
  // and null is read as an empty text.
  EXPECT_EQ(DecodeStringMap(R"({"k":"1","K":null,"k":"2"})").value(), (Map{{"k", "2"}, {"K", ""}}));
}

TEST(JsonRead, RefusesWhatIsNotJsonOfTheShape) {
  // Broken syntax and valid JSON of another shape are mixed here. For example, {} parses but is no
  // array, [01] has a leading zero, and a byte order mark in front of [] is not skipped.
  const char* arrays[] = {
      "",
      "  ",
      "[1]",
      R"(["a",true])",
      R"([["a"]])",
      R"([{}])",
      R"("a")",
      "{}",
      "1",
      "[",
      R"(["a",])",
      R"(["a"] x)",
      "[] []",
      R"(["a\q"])",
      "[\"a\nb\"]",
      R"(["\u12"])",
      "nul",
      "nullx",
      "[-]",
      "[01]",
      "[1.]",
      "[1e]",
      "\xef\xbb\xbf[]",
      R"(["a")",
      "[\"a\\",
      "[[[[[[[[[[",
  };
  for (const char* json : arrays) {
    auto decoded = DecodeStringArray(json);
    EXPECT_FALSE(decoded) << json;
    // EXPECT_FALSE lets the loop go on after a failure, so the error is read only when there is
    // one.
    if (!decoded) {
      EXPECT_TRUE(decoded.error().message().starts_with("json: ")) << json;
    }
  }
  const char* maps[] = {
      "[]", R"({"a":1})", R"({"a":{}})", R"({"a"})", R"({a:"b"})", R"({"a":"b",})", R"("x")",
      R"({"a":"b"}})",
      // A member of the wrong kind, even when a later one of its name replaces it.
      R"({"k":false,"k":"v"})"};
  for (const char* json : maps) EXPECT_FALSE(DecodeStringMap(json)) << json;
}

// Offsets count bytes from zero. In "[1, x]" the number at offset 1 is already of the wrong kind,
// yet the bad character at offset 4 is what gets reported: a complaint about kinds is made only
// for text that is valid JSON throughout.
TEST(JsonRead, SyntaxErrorWinsOverAWrongKind) {
  auto kindOnly = DecodeStringArray("[1]");
  ASSERT_FALSE(kindOnly);
  EXPECT_EQ(kindOnly.error().message(), "json: cannot decode a number at offset 1 as a text");
  auto both = DecodeStringArray("[1, x]");
  ASSERT_FALSE(both);
  EXPECT_EQ(both.error().message(),
            "json: invalid character 'x' looking for beginning of value at offset 4");
  EXPECT_EQ(DecodeStringArray("").error().message(), "json: unexpected end of input");
}

TEST(JsonRead, DeepNestingIsRefusedNotFollowed) {
  // A reader that called itself once per bracket without a limit could run out of stack on this.
  std::string deep(200000, '[');
  EXPECT_FALSE(DecodeStringArray("[" + deep));
  // The brackets balance at 5001 levels, so the syntax is not at fault and the message has to name
  // the array found where a text belongs.
  std::string balanced = "[" + std::string(5000, '[') + std::string(5000, ']') + "]";
  auto decoded = DecodeStringArray(balanced);
  ASSERT_FALSE(decoded);
  EXPECT_TRUE(decoded.error().message().find("an array") != std::string::npos);
}

TEST(JsonRead, ValueFilesDecodeIntoTheOptionValue) {
  struct ArrayCase {
    StringList before;
    std::string json;
    StringList after;
  } arrays[] = {
      {List{"a", "b", "c"}, R"([null,"x"])", List{"a", "x"}},
      {List{"a"}, R"([null,null])", List{"a", ""}},
      {std::nullopt, R"([null])", List{""}},
      {List{"a"}, "[]", List{}},
      {List{"a"}, "null", std::nullopt},
  };
  // A null element keeps what the target had at that index, or gives an empty text where it had
  // nothing. So [null,"x"] over a, b, c keeps a, replaces b and drops c, as the result is as long
  // as the JSON array.
  for (const auto& c : arrays) {
    StringList target = c.before;
    ASSERT_TRUE(DecodeStringArrayInto(c.json, target)) << c.json;
    EXPECT_EQ(target, c.after) << c.json;
  }
  struct MapCase {
    StringMap before;
    std::string json;
    StringMap after;
  } maps[] = {
      {Map{{"a", "1"}, {"b", "2"}}, R"({"b":"3","c":"4"})",
       Map{{"a", "1"}, {"b", "3"}, {"c", "4"}}},
      {Map{{"a", "1"}}, R"({"a":null})", Map{{"a", ""}}},
      {std::nullopt, "{}", Map{}},
      {Map{{"a", "1"}}, "{}", Map{{"a", "1"}}},
      {Map{{"a", "1"}}, "null", std::nullopt},
  };
  // Maps merge instead: members the JSON does not name survive, and a null member becomes empty
  // rather than keeping its old value. Only a null document takes the whole map away.
  for (const auto& c : maps) {
    StringMap target = c.before;
    ASSERT_TRUE(DecodeStringMapInto(c.json, target)) << c.json;
    EXPECT_EQ(target, c.after) << c.json;
  }
  StringMap kept = Map{{"a", "1"}};
  // Member b is good and comes before the bad c, yet it must not show up in the target: a failed
  // decode changes nothing.
  EXPECT_FALSE(DecodeStringMapInto(R"({"b":"2","c":3})", kept));
  EXPECT_EQ(kept, (Map{{"a", "1"}}));
}

TEST(JsonRead, WritingThenReadingGivesTheValidTextBack) {
  // Valid UTF-8 only, because invalid bytes would come back as U+FFFD and differ from the input.
  List texts{"", "a<b>&", "\u2028", std::string("\0\x1f\x7f", 3), "\U0001F600\"\\"};
  EXPECT_EQ(DecodeStringArray(EncodeStringArray(texts)).value(), texts);
  Map members{{"k<", "v&"}, {"", ""}};
  EXPECT_EQ(DecodeStringMap(EncodeStringMap(members)).value(), members);
}

// The in-place map reader and its printer give what the map reader and
// IndentStringMap give, messages included.
void expectInPlaceAgrees(const std::string& json) {
  auto decoded = DecodeStringMap(json);
  auto inPlace = ReadStringMapInPlace(json);
  // A failed ASSERT leaves this function only; the calling test goes on to its next input.
  ASSERT_EQ(inPlace.has_value(), decoded.has_value()) << json;
  if (!decoded) {
    EXPECT_EQ(inPlace.error().message(), decoded.error().message()) << json;
    return;
  }
  std::string printed;
  int pieces = 0;
  WriteIndentedStringMap(*inPlace, [&](std::string_view piece) {
    printed += piece;
    ++pieces;
  });
  EXPECT_EQ(printed, IndentStringMap(*decoded)) << json;
  // The printer's last flush does not depend on the value, so even null arrives as a piece.
  EXPECT_GE(pieces, 1);
}

TEST(JsonRead, MapReadInPlaceAgreesWithTheMapReader) {
  const char* cases[] = {
      "null",
      " {} ",
      R"({"b":"1","a":null,"\u0062":"2"})",
      R"({"k":"<&>","K":"\ud83d\ude00","k":"x"})",
      "{\"\\ud800\":\"lone\",\"\xff\":\"byte\",\"\xc3\xa9\":\"\\n\"}",
      R"({"a":"1","b":2})",
      R"({"a":"1",})",
      R"({"a":"1"} x)",
      R"(["a"])",
      "",
  };
  for (const char* json : cases) expectInPlaceAgrees(json);

  // The names run from 0 to 14999 and 5000 of them come twice, mostly in falling order, which
  // tests sorting and duplicates at size. At about twenty bytes a member, the printed text passes
  // the writer's 64 KiB piece size several times.
  std::string big = "{";
  for (int i = 20000; i > 0; --i) big += "\"key " + std::to_string(i % 15000) + "\":\"v\",";
  // Overwrites the comma after the last member.
  big.back() = '}';
  expectInPlaceAgrees(big);
}

// Random bytes, and random splices of JSON tokens, must never crash the
// reader (run under the sanitizers), and whatever it accepts it must write
// back in a form that reads the same.
TEST(JsonRead, SurvivesRandomInput) {
  // The fixed seed gives the same inputs on each run, so a failure can be repeated.
  std::mt19937 random(12345);
  const char* tokens[] = {"[",       "]",    "{",   "}",     ",",    ":",
                          "\"",      "\\",   "\\u", "d83d",  "null", "1",
                          "-0.5e+3", "true", " ",   "\"a\"", "\xff", "\xed\xa0\x80"};
  for (int round = 0; round < 20000; ++round) {
    std::string input;
    int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) {
      // Odd rounds use raw bytes; even rounds splice tokens, which get past the first character
      // far more often.
      if (round % 2) {
        input.push_back(static_cast<char>(random()));
      } else {
        input += tokens[random() % std::size(tokens)];
      }
    }
    // Decoded text already has U+FFFD in place of bad bytes, so a second trip must change nothing.
    if (auto list = DecodeStringArray(input)) {
      EXPECT_EQ(DecodeStringArray(EncodeStringArray(*list)).value(), *list);
    }
    if (auto map = DecodeStringMap(input)) {
      EXPECT_EQ(DecodeStringMap(EncodeStringMap(*map)).value(), *map);
    }
    // Runs for refused inputs too, which compares the two readers' error messages.
    expectInPlaceAgrees(input);
  }
}

}  // namespace
}  // namespace secretsclient

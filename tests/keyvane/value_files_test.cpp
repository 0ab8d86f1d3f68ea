// How set-array and set-map combine --value with a value file, and how
// get-array and get-map print what the service holds.
#include <gtest/gtest.h>

#include "tests/keyvane/fixture.h"
#include "tests/support/system_messages.h"

namespace keyvanetest {
namespace {

// Gives every test a running server and a directory named like a value file, for the case in which
// -f names a folder.
class ValueFiles : public KeyvaneTest {
 protected:
  void SetUp() override {
    // The base comes first: it creates the configuration folder into which startServer writes.
    KeyvaneTest::SetUp();
    startServer();
    fs::create_directory(work() / "folder.json");
  }
};

// An empty `stored` marks a case that must fail. A success that stores nothing visible cannot be
// expressed, and none is needed: even an empty value is sent as "null", "[]" or "{}".
struct FileCase {
  std::vector<std::string> args;  // after the command word and the key
  std::string file;               // written to value.json in the working directory
  std::string stored;             // the body the service got; empty: an error, nothing sent
  std::string error;              // the message of that error
};

void runFileCases(ValueFiles& test, const std::string& command,
                  const std::vector<FileCase>& cases) {
  int n = 0;
  for (const FileCase& c : cases) {
    // A key of its own for each case, so that finding nothing stored proves that this run sent
    // nothing, and a stored value cannot be left over from an earlier case.
    const std::string key = "key" + std::to_string(n++);
    testsupport::WriteFile(test.work() / "value.json", c.file);
    std::vector<std::string> args = {command, key};
    args.insert(args.end(), c.args.begin(), c.args.end());
    if (c.stored.empty()) {
      test.expectTranscript({args, "", errorReport(command, c.error), 1});
      EXPECT_EQ(test.stored(Base64Url(key)), std::nullopt) << c.file;
    } else {
      test.expectTranscript({args, "", "", 0});
      EXPECT_EQ(test.stored(Base64Url(key)), c.stored) << c.file;
    }
  }
}

// The file's array is laid over the --value items by position and decides the length. With a, b, c
// and [null, "x"], null keeps "a", "x" replaces "b" and "c" is dropped, giving ["a","x"]. A null
// with no item beneath it becomes "", "[]" leaves an empty array and "null" discards the items
// altogether. An empty file name counts as no file.
TEST_F(ValueFiles, Array) {
  // Two prefixes tell the failures apart: "reading array value file" when the file cannot be read,
  // "reading value from array file" when its content is not one JSON array of strings. An empty
  // file and text after the array belong to the second kind.
  runFileCases(
      *this, "set-array",
      {
          {{"-f", ""}, "", "null", ""},
          {{"--value-file=", "-v", "a"}, "", R"(["a"])", ""},
          {{"-v", "a", "-v", "b", "-v", "c", "-f", "value.json"},
           "[null, \"x\"]",
           R"(["a","x"])",
           ""},
          {{"-f", "value.json"}, " [null,\"x\",null] \n", R"(["","x",""])", ""},
          {{"-v", "a", "-f", "value.json"}, "[]", "[]", ""},
          {{"-v", "a", "-f", "value.json"}, "null", "null", ""},
          {{"-f", "value.json"},
           "[\"\\u00e9\\ud83d\\ude00<\"]",
           "[\"\xc3\xa9\xf0\x9f\x98\x80\\u003c\"]",
           ""},
          {{"-v", "a", "-f", "value.json"},
           "[\"a\", 1]",
           "",
           "reading value from array file: {any}"},
          {{"-f", "value.json"}, "{\"a\": \"b\"}", "", "reading value from array file: {any}"},
          {{"-f", "value.json"}, "\"a\"", "", "reading value from array file: {any}"},
          {{"-f", "value.json"}, "[\"a\"] []", "", "reading value from array file: {any}"},
          {{"-f", "value.json"}, "", "", "reading value from array file: {any}"},
          {{"-f", "missing.json"},
           "",
           "",
           "reading array value file: " + testsupport::MissingFileMessage("missing.json")},
          {{"-f", "folder.json"},
           "",
           "",
           "reading array value file: " + testsupport::FolderAsFileMessage("folder.json")},
      });
}

// The file's entries are merged into those of --value by key: a=1 and b=2 with {"b": "3", "c":
// "4"} give a=1, b=3, c=4. So "{}" keeps the flags' entries, where "[]" empties an array, while
// "null" discards them here too. Of a repeated key the last value counts, and a null value becomes
// "".
TEST_F(ValueFiles, Map) {
  runFileCases(
      *this, "set-map",
      {
          {{"-f", ""}, "", "null", ""},
          {{"-f", "", "-v", "a=1"}, "", R"({"a":"1"})", ""},
          {{"-v", "a=1", "-v", "b=2", "-f", "value.json"},
           R"({"b": "3", "c": "4"})",
           R"({"a":"1","b":"3","c":"4"})",
           ""},
          {{"-v", "a=1", "-f", "value.json"}, "null", "null", ""},
          {{"-f", "value.json"}, "{}", "{}", ""},
          {{"-v", "a=1", "-f", "value.json"}, "{}", R"({"a":"1"})", ""},
          {{"-f", "value.json"}, R"({"k": "1", "k": "2", "n": null})", R"({"k":"2","n":""})", ""},
          {{"-f", "value.json"}, R"({"a": 1})", "", "reading value from map file: {any}"},
          {{"-f", "value.json"}, R"(["a"])", "", "reading value from map file: {any}"},
          {{"-f", "value.json"}, R"({"a": "b"},)", "", "reading value from map file: {any}"},
          {{"-f", "missing.json"},
           "",
           "",
           "reading map value file: " + testsupport::MissingFileMessage("missing.json")},
      });
}

// The value file is found from the working directory when its path is relative.
TEST_F(ValueFiles, RelativeAndAbsolutePaths) {
  fs::create_directory(work() / "sub");
  // The content changes between the two runs, because both store under "k" ("aw" on the wire) and
  // the second check would otherwise pass on the first run's value.
  testsupport::WriteFile(work() / "sub" / "v.json", "[\"rel\"]");
  expectTranscript({{"set-array", "k", "-f", "sub/../sub/v.json"}, "", "", 0});
  EXPECT_EQ(stored("aw"), R"(["rel"])");
  testsupport::WriteFile(work() / "sub" / "v.json", "[\"abs\"]");
  expectTranscript({{"set-array", "k", "-f", (work() / "sub" / "v.json").string()}, "", "", 0});
  EXPECT_EQ(stored("aw"), R"(["abs"])");
}

// What the service holds is put there raw by `set`, then printed.
TEST_F(ValueFiles, Printing) {
  struct Case {
    std::string command;
    std::string body;
    std::string out;
  };
  const Case cases[] = {
      {"get-array", "[]", "[]\n"},
      {"get-array", "null", "null\n"},
      {"get-array", " [ \"b\" , \"a\" ] ", "[\n  \"b\",\n  \"a\"\n]\n"},
      {"get-array", "[null, \"x\"]", "[\n  \"\",\n  \"x\"\n]\n"},
      {"get-array", "[\"<>&\\u2028\\u2029\\\"\\\\\\b\\f\\n\\r\\t\\u0001\\u007f\xc3\xa9/\"]",
       "[\n  "
       "\"\\u003c\\u003e\\u0026\\u2028\\u2029\\\"\\\\\\b\\f\\n\\r\\t\\u0001\x7f\xc3\xa9/\"\n]\n"},
      {"get-array", "[\"\xff\"]", "[\n  \"\xef\xbf\xbd\"\n]\n"},
      {"get-map", "{}", "{}\n"},
      {"get-map", "null", "null\n"},
      {"get-map", R"({"b": "1", "a": "2", "B": "3"})",
       "{\n  \"B\": \"3\",\n  \"a\": \"2\",\n  \"b\": \"1\"\n}\n"},
      {"get-map", R"({"k": null, "<": ">"})", "{\n  \"\\u003c\": \"\\u003e\",\n  \"k\": \"\"\n}\n"},
  };
  for (const Case& c : cases) {
    // Every case overwrites the same key, so the set must succeed before the print means anything.
    expectTranscript({{"set", "v", c.body}, "", "", 0});
    expectTranscript({{c.command, "v"}, c.out, "", 0});
  }
  // Valid JSON that fits neither command: the array's element is a number, and an array is no map.
  // Both must fail with nothing on standard output.
  expectTranscript({{"set", "v", "[1]"}, "", "", 0});
  expectTranscript({{"get-array", "v"}, "", errorReport("get-array", "{any}"), 1});
  expectTranscript({{"get-map", "v"}, "", errorReport("get-map", "{any}"), 1});
}

}  // namespace
}  // namespace keyvanetest

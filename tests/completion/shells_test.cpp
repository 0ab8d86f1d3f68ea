// The completion scripts of the programs, loaded into bash (with and without
// the bash-completion package), zsh and fish, each driving one completion
// through the real program on PATH (the dev server's scripts complete alone).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunResult;
using Lines = std::vector<std::string>;

// Holds drive.bash and drive.zsh; fish needs no driver file, as its two commands are passed
// inline.
const fs::path kDrivers = DRIVERS_DIR;
const fs::path kDocs = DOCS_DIR;

// Every name but keyvane gives the certloom binary, so keyvane-devserver must not get here;
// writeScript branches off before it would.
std::string programPath(const std::string& program) {
  return program == "keyvane" ? KEYVANE_BIN : CERTLOOM_BIN;
}

// A newline ends a line instead of separating two: "a\nb\n" gives a and b with no empty third,
// while "a\n\nb" keeps the empty line between. A last line without a newline still counts, and
// empty text gives no lines.
Lines splitLines(const std::string& text) {
  Lines lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// replaced again: a to aa turns xaax into xaaaax. `from` must not be empty, as it would match at
// every position and the loop would not end.
std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Whether `text` holds a placeholder left unfilled: @NAME@, of capitals and underscores.
bool hasPlaceholder(std::string_view text) {
  // The search moves on by one character after a refusal, so the closing @ of a rejected candidate
  // is tried as an opening one. Nothing that follows a near miss is skipped.
  for (std::size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@', at + 1)) {
    std::size_t end = text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_", at + 1);
    // The middle condition refuses "@@", where no name stands between the signs.
    if (end != std::string_view::npos && end > at + 1 && text[end] == '@') return true;
  }
  return false;
}

// A working folder with two directories and a file to complete, and a
// configuration that lets keyvane start.
class Completion : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(work() / "alpha");
    fs::create_directories(work() / "beta");
    // The plain file shows whether a completion offers directories alone or files too: it is
    // expected after --ca and must be missing after --output-dir.
    testsupport::WriteFile(work() / "gamma.txt", "");
    fs::path config = temp_.path() / "config" / "keyvane";
    fs::create_directories(config);
    testsupport::WriteFile(config / "config.yaml", "api-base: https://127.0.0.1:1/\n");
    for (const char* name : {"ca.crt", "client.crt", "client.key"}) {
      testsupport::WriteFile(config / name, "");
    }
    fs::create_directories(temp_.path() / "home");
  }

  // Lies beside config and home, not above them, so completing a file name here meets just the
  // entries that a fixture made for it. The scripts and the debug log are also written outside it.
  fs::path work() const { return temp_.path() / "work"; }

  // The environment of every shell and program run. The folder of the certloom binary leads PATH,
  // so a script that calls its program by name finds the built one before an installed one. HOME
  // is an empty folder, which keeps the user's own shell settings out, and XDG_CONFIG_HOME points
  // at the parent of the keyvane folder from SetUp.
  testsupport::RunOptions options() const {
    testsupport::RunOptions run;
    run.env = {
        {"PATH", fs::path(CERTLOOM_BIN).parent_path().string() + ":/usr/bin:/bin"},
        {"HOME", (temp_.path() / "home").string()},
        {"XDG_CONFIG_HOME", (temp_.path() / "config").string()},
        {"TERM", "xterm"},
        {"LANG", "C.UTF-8"},
    };
    run.cwd = work();
    return run;
  }

  RunResult runProgram(const std::string& program, const Lines& args) {
    return testsupport::Run(programPath(program), args, options());
  }

  // The script as the program prints it; the dev server's, which it cannot
  // print, as mtls-docgen wrote it from its usage text.
  fs::path writeScript(const std::string& program, const std::string& shell) {
    if (program == "keyvane-devserver") {
      // The file name follows each shell's custom for completion files: a leading underscore for
      // zsh, the suffix .fish for fish and the bare program name for bash.
      return kDocs / shell /
             (shell == "zsh"    ? "_" + program
              : shell == "fish" ? program + ".fish"
                                : program);
    }
    RunResult printed = runProgram(program, {"completion", shell});
    // An ASSERT macro returns without a value, so it cannot be used in a function that returns a
    // path. After a failure the script is still written, with whatever was printed.
    EXPECT_EQ(printed.status, 0) << printed.err;
    fs::path script = temp_.path() / (program + "." + shell);
    testsupport::WriteFile(script, printed.out);
    return script;
  }

  // Runs the shell under timeout with a limit of 60 seconds, so one that waits for input forever
  // ends with a nonzero status, which the callers' status checks report, instead of hanging the
  // test run.
  RunResult runShell(const fs::path& shell, const Lines& args) {
    Lines all = {"60", shell.string()};
    all.insert(all.end(), args.begin(), args.end());
    return testsupport::Run("/usr/bin/timeout", all, options());
  }

  testsupport::TempDir temp_;
};

// One line typed into bash and the reply it must give. Bash treats = as a word of its own, so
// "--output-dir=al" becomes three words, and a line that ends in a space has an empty last word,
// the one being completed.
struct BashCase {
  std::string program;
  std::string line;
  Lines words;  // COMP_WORDS as bash splits the line
  Lines reply;  // COMPREPLY, sorted
};

TEST_F(Completion, BashWithAndWithoutThePackage) {
  // With several candidates the descriptions line up: get-array is the longest name at 9
  // characters, so get is padded to 9 and two more spaces follow before the parenthesis. A lone
  // candidate such as get-array comes bare, because bash puts it into the command line as it
  // stands.
  const BashCase cases[] = {
      {"keyvane",
       "keyvane ge",
       {"keyvane", "ge"},
       {"get        (get [key])", "get-array  (get-array [key])", "get-map    (get-map [key])"}},
      {"keyvane", "keyvane get-ar", {"keyvane", "get-ar"}, {"get-array"}},
      {"keyvane", "keyvane completion bash ", {"keyvane", "completion", "bash", ""}, {}},
      {"certloom",
       "certloom generate --output-dir ",
       {"certloom", "generate", "--output-dir", ""},
       {"alpha", "beta"}},
      {"certloom",
       "certloom generate --output-dir=al",
       {"certloom", "generate", "--output-dir", "=", "al"},
       {"alpha"}},
      {"certloom", "certloom generate ca --na", {"certloom", "generate", "ca", "--na"}, {"--name"}},
      {"keyvane-devserver",
       "keyvane-devserver -",
       {"keyvane-devserver", "-"},
       {"--address", "--ca", "--cert", "--data-dir", "--help", "--key", "--port", "--version",
        "-h"}},
      {"keyvane-devserver",
       "keyvane-devserver --ca ",
       {"keyvane-devserver", "--ca", ""},
       {"alpha", "beta", "gamma.txt"}},
      {"keyvane-devserver",
       "keyvane-devserver --key=ga",
       {"keyvane-devserver", "--key", "=", "ga"},
       {"gamma.txt"}},
      {"keyvane-devserver",
       "keyvane-devserver --data-dir ",
       {"keyvane-devserver", "--data-dir", ""},
       {"alpha", "beta"}},
      {"keyvane-devserver", "keyvane-devserver --port ", {"keyvane-devserver", "--port", ""}, {}},
  };
  for (const std::string mode : {"with-package", "without-package"}) {
    for (const BashCase& c : cases) {
      SCOPED_TRACE(mode + ": " + c.line);
      // The driver takes its arguments by position: the mode, the script, the whole line, then the
      // words of that line.
      Lines args = {(kDrivers / "drive.bash").string(), mode,
                    writeScript(c.program, "bash").string(), c.line};
      args.insert(args.end(), c.words.begin(), c.words.end());
      RunResult run = runShell("/usr/bin/bash", args);
      ASSERT_EQ(run.status, 0) << run.err;
      Lines lines = splitLines(run.out);
      ASSERT_FALSE(lines.empty());
      // The driver's first line tells which word splitting was in use. Without this check a
      // machine that lacks the package could pass the with-package round by falling back to the
      // script's own splitting.
      EXPECT_EQ(lines[0], mode == "with-package" ? "words: package" : "words: own");
      Lines reply;
      // Drops the seven characters of "reply: ". Any other output would land in the reply cut
      // short and fail the comparison, and a line under seven characters makes substr throw.
      for (std::size_t i = 1; i < lines.size(); ++i) reply.push_back(lines[i].substr(7));
      // The expected replies are written in sorted order, so the order in which bash collects
      // candidates does not matter here.
      std::sort(reply.begin(), reply.end());
      EXPECT_EQ(reply, c.reply);
    }
  }
}

TEST_F(Completion, BashScriptAppendsToTheDebugFile) {
  fs::path log = temp_.path() / "debug.log";
  testsupport::RunOptions run = options();
  // runShell takes its options straight from options(), so this test builds the timeout call
  // itself to add a variable.
  run.env["BASH_COMP_DEBUG_FILE"] = log.string();
  Lines args = {"60",
                "/usr/bin/bash",
                (kDrivers / "drive.bash").string(),
                "without-package",
                writeScript("certloom", "bash").string(),
                "certloom gen",
                "certloom",
                "gen"};
  RunResult result = testsupport::Run("/usr/bin/timeout", args, run);
  ASSERT_EQ(result.status, 0) << result.err;
  // The completion must still answer while the trace is being written.
  EXPECT_NE(result.out.find("reply: generate"), std::string::npos);
  std::string trace = testsupport::ReadFile(log);
  EXPECT_NE(trace.find("completing for certloom"), std::string::npos) << trace;
  EXPECT_NE(trace.find("directive <4>"), std::string::npos) << trace;
}

// A terminal capture without its carriage returns and its control sequences
// (ESC [, parameters, a letter).
std::string screenText(std::string_view raw) {
  auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  std::string text;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r') continue;
    // substr stops at the end of the text, so a lone escape character in last place compares
    // unequal and is kept.
    if (raw.substr(i, 2) == "\x1b[") {
      std::size_t end = raw.find_first_not_of("0123456789;?", i + 2);
      // A sequence counts only when a letter closes it. In "\x1b[9 " a space stands where the
      // letter should be, so the characters stay in the text and a damaged capture remains
      // visible.
      if (end != std::string_view::npos && isLetter(raw[end])) {
        // Stops on the closing letter, and the loop's increment steps past it. In "a\x1b[1;32mb"
        // the escape is at 1, i becomes 7 at the m, and b is read next.
        i = end;
        continue;
      }
    }
    text += raw[i];
  }
  return text;
}

// Whether `text` starts with `pattern`, in which a run of spaces stands for a
// run of at least as many.
bool startsPadded(std::string_view text, std::string_view pattern) {
  while (!pattern.empty()) {
    // A pattern of nothing but spaces makes find_first_not_of return npos, and min turns that into
    // the length that is left. The same holds for the text below.
    std::size_t spaces = std::min(pattern.find_first_not_of(' '), pattern.size());
    if (spaces == 0) {
      if (text.empty() || text[0] != pattern[0]) return false;
      text.remove_prefix(1);
      pattern.remove_prefix(1);
      continue;
    }
    // Takes the whole run of spaces in the text, however long, while the pattern gives up just its
    // own. For "x  z" against "x    z", 4 spaces meet 2 and both sides go on at z; a single space
    // in the text would be refused.
    std::size_t run = std::min(text.find_first_not_of(' '), text.size());
    if (run < spaces) return false;
    text.remove_prefix(run);
    pattern.remove_prefix(spaces);
  }
  // The pattern is used up; whatever follows in the text does not matter.
  return true;
}

// Whether zsh's listing holds `pattern` anywhere; zsh pads its columns with spaces.
bool holdsPadded(std::string_view listing, std::string_view pattern) {
  // Tries every position as a start, so a pattern may begin in the middle of a word or a column.
  // An empty listing holds nothing, not even an empty pattern.
  for (std::size_t start = 0; start < listing.size(); ++start) {
    if (startsPadded(listing.substr(start), pattern)) return true;
  }
  return false;
}

// The text checks decide what the shell tests accept, so each must also refuse.
TEST(TextChecks, AcceptWhatTheyDescribeOnly) {
  EXPECT_EQ(screenText("a\x1b[1;32mb\x1b[?25hc\r\n\x1b[9 \x1b"), "abc\n\x1b[9 \x1b");
  struct {
    std::string_view text, pattern;
    bool holds;
  } const padded[] = {
      {"x\nget   -- get [key]\n", "get -- get [key]", true},
      {"get-- get [key]", "get -- get [key]", false},
      {"get -- get [ke", "get -- get [key]", false},
      {"x    z -- y", "x  z -- y", true},
      {"x z -- y", "x  z -- y", false},
  };
  for (const auto& c : padded) EXPECT_EQ(holdsPadded(c.text, c.pattern), c.holds) << c.text;
  EXPECT_TRUE(hasPlaceholder("a @NAME_2@ @NAME_X@"));
  // Each part fails for its own reason: no closing sign after HOST, no name in @@, small letters
  // in @Name@ and a space in @A B@.
  EXPECT_FALSE(hasPlaceholder("user@HOST @@ @Name@ @A B@"));
  EXPECT_EQ(replaceAll("xaax", "a", "aa"), "xaaaax");
}

struct ZshCase {
  std::string program;
  std::string keys;    // the line, then Ctrl-X (list) or Ctrl-Y (complete)
  std::string buffer;  // the line afterwards
  Lines listed;        // texts the listing must hold (see holdsPadded)
  Lines absent;        // texts that must not be listed
};

TEST_F(Completion, Zsh) {
  // A listing leaves the line as typed, while completing rewrites it. A finished word or file name
  // gets a space behind it, but alpha/ gets none, so that the user can go on into the directory.
  const ZshCase cases[] = {
      {"keyvane",
       "keyvane ge\x18",
       "keyvane ge",
       {"get -- get [key]", "get-array -- get-array [key]", "get-map -- get-map [key]"},
       {"set-map"}},
      {"keyvane", "keyvane get-ar\x19", "keyvane get-array ", {}, {}},
      {"certloom",
       "certloom generate --output-dir \x18",
       "certloom generate --output-dir ",
       {"alpha/", "beta/"},
       {"gamma.txt"}},
      {"certloom",
       "certloom generate --output-dir=al\x19",
       "certloom generate --output-dir=alpha/",
       {},
       {}},
      {"certloom",
       "certloom generate ca --\x18",
       "certloom generate ca --",
       {"--common-name -- Common Name for the CA",
        "--name -- name of the artifact being generated"},
       {"--output-dir"}},
      {"keyvane-devserver",
       "keyvane-devserver --\x18",
       "keyvane-devserver --",
       {"--data-dir -- keep secrets in this folder instead of in memory",
        "--version -- print the version and end"},
       {}},
      {"keyvane-devserver", "keyvane-devserver --vers\x19", "keyvane-devserver --version ", {}, {}},
      {"keyvane-devserver",
       "keyvane-devserver --data-dir \x18",
       "keyvane-devserver --data-dir ",
       {"alpha/", "beta/"},
       {"gamma.txt"}},
      {"keyvane-devserver",
       "keyvane-devserver --cert=ga\x19",
       "keyvane-devserver --cert=gamma.txt ",
       {},
       {}},
  };
  for (const ZshCase& c : cases) {
    SCOPED_TRACE(c.buffer);
    // With -f zsh skips the user's startup files, whose settings could change the listing or the
    // key bindings.
    RunResult run = runShell("/usr/bin/zsh", {"-f", (kDrivers / "drive.zsh").string(),
                                              writeScript(c.program, "zsh").string(), c.keys});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string screen = screenText(run.out);
    // Looks for the last mark, so an earlier appearance of the same text on the screen is not
    // taken for the end.
    std::size_t end = screen.rfind("@@END<");
    ASSERT_NE(end, std::string::npos) << screen;
    // Compares everything from the mark to the end of the capture, so output after the mark fails
    // the case as well.
    EXPECT_EQ(screen.substr(end), "@@END<" + c.buffer + ">\n");
    // What the shell printed after its setup lines and before the end mark.
    std::size_t start = screen.find('\n', screen.rfind("probe_insert"));
    // When probe_insert is not on the screen, both searches give npos, which is not below end. The
    // case then stops here instead of calling substr with a start outside the text.
    ASSERT_LT(start, end) << screen;
    std::string listing = screen.substr(start, end - start);
    for (const std::string& pattern : c.listed) {
      EXPECT_TRUE(holdsPadded(listing, pattern)) << pattern << "\n" << listing;
    }
    // The absent texts contain no spaces, so zsh's padding cannot hide them and a plain search is
    // enough.
    for (const std::string& text : c.absent) {
      EXPECT_EQ(listing.find(text), std::string::npos) << text << "\n" << listing;
    }
  }
}

// fish prints a candidate and its description with a tab between them, and a candidate without a
// description as the bare word.
struct FishCase {
  std::string program;
  std::string line;
  Lines expected;  // complete -C output lines, sorted, or those that must be among them
  bool exact;
};

TEST_F(Completion, Fish) {
  const FishCase cases[] = {
      {"keyvane",
       "keyvane ge",
       {"get\tget [key]", "get-array\tget-array [key]", "get-map\tget-map [key]"},
       true},
      {"keyvane", "keyvane completion bash ", {}, true},
      {"keyvane",
       "keyvane set-array k -",
       {"--value\tarray value to store in the secret",
        "--value-file\tfile that contains the secret value (in json) to set",
        "-f\tfile that contains the secret value (in json) to set",
        "-v\tarray value to store in the secret"},
       true},
      // Directories are left to fish's own file completion.
      {"certloom", "certloom generate --output-dir ", {"alpha/", "beta/"}, false},
      {"certloom",
       "certloom generate --output-dir=",
       {"--output-dir=alpha/", "--output-dir=beta/"},
       false},
      {"keyvane-devserver",
       "keyvane-devserver --v",
       {"--version\tprint the version and end"},
       true},
      {"keyvane-devserver",
       "keyvane-devserver --data-dir ",
       {"alpha/\tDirectory", "beta/\tDirectory"},
       true},
      {"keyvane-devserver", "keyvane-devserver --ca ", {"alpha/", "beta/", "gamma.txt"}, true},
      {"keyvane-devserver", "keyvane-devserver --port ", {}, true},
      {"keyvane-devserver", "keyvane-devserver ", {}, true},
  };
  for (const FishCase& c : cases) {
    SCOPED_TRACE(c.line);
    // The script path and the line travel as arguments, so the spaces in the line need no quoting
    // inside the fish command. --no-config keeps the user's fish settings out.
    RunResult run =
        runShell("/usr/bin/fish", {"--no-config", "-c", "source $argv[1]; complete -C $argv[2]",
                                   writeScript(c.program, "fish").string(), c.line});
    ASSERT_EQ(run.status, 0) << run.err;
    Lines lines = splitLines(run.out);
    std::sort(lines.begin(), lines.end());
    // An exact case also fails on surplus candidates, which is how the empty lists prove that
    // nothing is offered.
    if (c.exact) {
      EXPECT_EQ(lines, c.expected);
      continue;
    }
    // Other lines may appear here, but each expected one must match a whole line, so "alpha/"
    // followed by a description would not count.
    for (const std::string& line : c.expected) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n"
                                                                          << run.out;
    }
  }
}

// The programs never answer with extensions, hints, "no space", "keep order"
// or an error. A stand-in of the same name, ahead on PATH, answers with canned
// lines so that the scripts' handling of those is driven too.
class StandIn : public Completion {
 protected:
  void SetUp() override {
    Completion::SetUp();
    bashScript_ = writeScript("certloom", "bash");
    zshScript_ = writeScript("certloom", "zsh");
    fishScript_ = writeScript("certloom", "fish");
    fs::path stub = temp_.path() / "stub";
    fs::create_directories(stub);
    testsupport::WriteFile(stub / "certloom", "#!/bin/sh\nprintf '%b' \"$STUB_ANSWER\"\n");
    fs::permissions(stub / "certloom", fs::perms(0755));
    // Gives alpha a subdirectory, so an answer that sends completion into alpha has something to
    // find there.
    fs::create_directories(work() / "alpha" / "inner");
    testsupport::WriteFile(work() / "a.crt", "");
    testsupport::WriteFile(work() / "b.key", "");
    stubPath_ = stub.string() + ":/usr/bin:/bin";
  }

  // Must replace PATH after options() has filled it, since that one leads to the real program.
  RunResult runWithAnswer(const std::string& answer, const fs::path& shell, const Lines& args) {
    testsupport::RunOptions run = options();
    run.env["PATH"] = stubPath_;
    run.env["STUB_ANSWER"] = answer;
    Lines all = {"60", shell.string()};
    all.insert(all.end(), args.begin(), args.end());
    return testsupport::Run("/usr/bin/timeout", all, run);
  }

  Lines bashReply(const std::string& answer, const std::string& mode) {
    RunResult run = runWithAnswer(answer, "/usr/bin/bash",
                                  {(kDrivers / "drive.bash").string(), mode, bashScript_.string(),
                                   "certloom x ", "certloom", "x", ""});
    EXPECT_EQ(run.status, 0) << run.err;
    Lines reply;
    for (const std::string& line : splitLines(run.out)) {
      // Keeps the labelled lines and so passes over the first one, which names the word splitting;
      // BashWithAndWithoutThePackage already checks it.
      if (line.starts_with("reply: ")) reply.push_back(line.substr(7));
    }
    std::sort(reply.begin(), reply.end());
    return reply;
  }

  Lines fishLines(const std::string& answer) {
    RunResult run = runWithAnswer(answer, "/usr/bin/fish",
                                  {"--no-config", "-c", "source $argv[1]; complete -C $argv[2]",
                                   fishScript_.string(), "certloom x "});
    EXPECT_EQ(run.status, 0) << run.err;
    // Left in fish's order, because one of the answers tests that the order is kept.
    return splitLines(run.out);
  }

  std::string zshListing(const std::string& answer) {
    RunResult run = runWithAnswer(
        answer, "/usr/bin/zsh",
        {"-f", (kDrivers / "drive.zsh").string(), zshScript_.string(), "certloom x \x18"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::string screen = screenText(run.out);
    // Cuts the listing out as the Zsh test does, between the line of the last probe_insert and the
    // end mark.
    std::size_t start = screen.find('\n', screen.rfind("probe_insert"));
    std::size_t end = screen.rfind("@@END<");
    // A missing mark gives an empty listing instead of a substr that throws. A check that some
    // text is absent would pass on it, so the tests also ask for a text that must be there.
    if (start >= end || end == std::string::npos) return "";
    return screen.substr(start, end - start);
  }

  fs::path bashScript_, zshScript_, fishScript_;
  std::string stubPath_;
};

TEST_F(StandIn, Bash) {
  // At 100 characters it is longer than the room in either answer that uses it, so it is cut in
  // both. With 74 columns left, 73 letters and the ellipsis fill them; with 4 left, 3 letters and
  // the ellipsis do.
  const std::string longText(100, 'd');
  // An answer has one candidate per line, with an optional description after a tab, and ends in a
  // colon and a number. The hint line in the fourth answer must not become a candidate. In the
  // last answer the 76-character name leaves 80 - 76 - 4 = 0 columns, so its description
  // disappears altogether.
  const std::pair<std::string, Lines> cases[] = {
      {"crt\nkey\n:8\n", {"a.crt", "alpha", "b.key", "beta"}},
      {"alpha\n:16\n", {"inner"}},
      {"one\n:2\n", {"one"}},
      {"_activeHelp_ a hint\nx\ty\n:0\n", {"x"}},
      {":1\n", {}},
      // 80 columns: the longest name (2) and 4 leave 74 for a description.
      {"ab\tshort\nac\t" + longText + "\n:32\n",
       {"ab  (short)", "ac  (" + longText.substr(0, 73) + "\u2026)"}},
      // A 72-character name leaves 4: no alignment, each line keeps what it has left.
      {"ab\tshort\n" + std::string(72, 'c') + "\t" + longText + "\n" + std::string(76, 'e') +
           "\tgone\n:0\n",
       {"ab  (short)", std::string(72, 'c') + "  (ddd\u2026)", std::string(76, 'e')}},
  };
  for (const std::string mode : {"with-package", "without-package"}) {
    for (const auto& [answer, reply] : cases) {
      SCOPED_TRACE(mode + ": " + answer);
      EXPECT_EQ(bashReply(answer, mode), reply);
    }
  }
}

TEST_F(StandIn, Fish) {
  Lines files = fishLines("crt\nkey\n:8\n");
  for (const std::string name : {"a.crt", "b.key", "alpha/"}) {
    EXPECT_NE(std::find(files.begin(), files.end(), name), files.end()) << name;
  }
  // fish puts a space behind a sole candidate. The script offers a second one, "one.", so fish
  // stops at the common part "one" and adds none. A candidate that ends in a slash gets no space
  // from fish anyway, so "one/" stays alone.
  EXPECT_EQ(fishLines("one\n:2\n"), (Lines{"one", "one."}));
  EXPECT_EQ(fishLines("one/\n:2\n"), (Lines{"one/"}));
  // b before a shows that the candidates keep the order of the answer.
  EXPECT_EQ(fishLines("b\na\n:32\n"), (Lines{"b", "a"}));
  EXPECT_EQ(fishLines("_activeHelp_ a hint\nx\n:4\n"), (Lines{"x"}));
  EXPECT_EQ(fishLines("x\n:1\n"), Lines{});
}

TEST_F(StandIn, Zsh) {
  std::string extensions = zshListing("crt\nkey\n:8\n");
  EXPECT_NE(extensions.find("a.crt"), std::string::npos) << extensions;
  EXPECT_NE(extensions.find("b.key"), std::string::npos) << extensions;
  EXPECT_EQ(extensions.find("gamma.txt"), std::string::npos) << extensions;
  std::string inside = zshListing("alpha\n:16\n");
  EXPECT_NE(inside.find("inner/"), std::string::npos) << inside;
  EXPECT_EQ(inside.find("beta/"), std::string::npos) << inside;
  std::string hinted = zshListing("_activeHelp_ a hint\nx\ty\nz\ty\n:4\n");
  // zsh shows the hint in its listing, whereas the bash reply and the fish lines leave it out.
  EXPECT_NE(hinted.find("a hint"), std::string::npos) << hinted;
  // x and z have the same description, so zsh puts them on one row, and either order is accepted.
  EXPECT_TRUE(holdsPadded(hinted, "x  z -- y") || holdsPadded(hinted, "z  x -- y")) << hinted;
}

TEST_F(Completion, ScriptsDifferOnlyInTheRequestName) {
  for (const std::string program : {"keyvane", "certloom"}) {
    SCOPED_TRACE(program);
    RunResult plain = runProgram(program, {"completion", "bash"});
    RunResult noDescriptions = runProgram(program, {"completion", "bash", "--no-descriptions"});
    ASSERT_EQ(plain.status, 0);
    ASSERT_EQ(noDescriptions.status, 0);
    EXPECT_EQ(plain.out.find("__completeNoDesc"), std::string::npos);
    // Replaces the longer name by the shorter one, because "__complete" is also the beginning of
    // "__completeNoDesc" and the other direction would not be a clean inverse.
    EXPECT_EQ(replaceAll(noDescriptions.out, "__completeNoDesc", "__complete"), plain.out);
    // Without this, a --no-descriptions flag that had no effect would pass: the replacement would
    // find nothing and the two scripts would be equal.
    EXPECT_NE(noDescriptions.out, plain.out);
  }
}

// PowerShell cannot run here: its script is checked for unfilled placeholders.
TEST_F(Completion, PowerShellScriptIsFilledIn) {
  RunResult run = runProgram("certloom", {"completion", "powershell"});
  ASSERT_EQ(run.status, 0);
  EXPECT_FALSE(hasPlaceholder(run.out)) << run.out;
  // These three texts show that the values went into the right places: the command name, the
  // variable name built from it in capitals, and the name of the request.
  EXPECT_NE(run.out.find("Register-ArgumentCompleter -CommandName 'certloom'"), std::string::npos);
  EXPECT_NE(run.out.find("$env:CERTLOOM_ACTIVE_HELP = 0"), std::string::npos);
  EXPECT_NE(run.out.find("' __complete $("), std::string::npos);
}

TEST_F(Completion, FailuresEndWithStatusOne) {
  testsupport::RunOptions full = options();
  // /dev/full can be opened, but writes to it fail for lack of space, so the program meets the
  // error while printing the script and not when it starts.
  full.stdoutFile = "/dev/full";
  RunResult unwritable = testsupport::Run(CERTLOOM_BIN, {"completion", "bash"}, full);
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_TRUE(
      unwritable.err.starts_with("Error: write /dev/stdout: No space left on device\n"
                                 "Usage:\n  certloom completion bash\n"))
      << unwritable.err;

  // The request needs at least one argument, the word to complete, even if that word is empty.
  RunResult noWords = runProgram("certloom", {"__complete"});
  EXPECT_EQ(noWords.status, 1);
  EXPECT_TRUE(noWords.err.starts_with("Error: requires at least 1 arg(s), only received 0\n"))
      << noWords.err;

  RunResult extra = runProgram("certloom", {"completion", "zsh", "foo"});
  EXPECT_EQ(extra.status, 1);
  EXPECT_TRUE(extra.err.starts_with(
      "Error: unknown command \"foo\" for \"certloom completion zsh\"\nUsage:\n"))
      << extra.err;
}

}  // namespace

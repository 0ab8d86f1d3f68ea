// The files that mtls-docgen writes: each completion script is exactly what
// its program prints, and each manual page renders without a warning, has a
// NAME line that whatis parsing reads, and documents every command and
// option that the program's help lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunResult;

const fs::path kDocs = DOCS_DIR;

std::string programPath(const std::string& program) {
  return program == "keyvane" ? KEYVANE_BIN : CERTLOOM_BIN;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A configuration that lets keyvane start; certloom reads none.
class Docs : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::path config = temp_.path() / "keyvane";
    fs::create_directories(config);
    testsupport::WriteFile(config / "config.yaml", "api-base: https://127.0.0.1:1/\n");
    for (const char* name : {"ca.crt", "client.crt", "client.key"}) {
      testsupport::WriteFile(config / name, "");
    }
  }

  RunResult runProgram(const std::string& program, const std::vector<std::string>& args) const {
    testsupport::RunOptions options;
    options.env = {{"XDG_CONFIG_HOME", temp_.path().string()}, {"HOME", temp_.path().string()}};
    return testsupport::Run(programPath(program), args, options);
  }

  static RunResult runTool(const std::string& tool, const std::vector<std::string>& args,
                           int width = 80) {
    testsupport::RunOptions options;
    options.env = {
        {"PATH", "/usr/bin:/bin"}, {"LC_ALL", "C.UTF-8"}, {"MANWIDTH", std::to_string(width)}};
    return testsupport::Run(tool, args, options);
  }

  testsupport::TempDir temp_;
};

TEST_F(Docs, CompletionScriptsAreWhatTheProgramsPrint) {
  struct Case {
    std::string program, shell;
    fs::path file;
  };
  const Case cases[] = {
      {"keyvane", "bash", "bash/keyvane"},      {"keyvane", "zsh", "zsh/_keyvane"},
      {"keyvane", "fish", "fish/keyvane.fish"}, {"certloom", "bash", "bash/certloom"},
      {"certloom", "zsh", "zsh/_certloom"},     {"certloom", "fish", "fish/certloom.fish"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    RunResult printed = runProgram(c.program, {"completion", c.shell});
    ASSERT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(testsupport::ReadFile(kDocs / c.file), printed.out);
  }
}

TEST_F(Docs, PagesRenderWithoutWarningsAndCompressedAlike) {
  if (!fs::exists("/usr/bin/man")) GTEST_SKIP() << "man (Debian package man-db) is not installed";
  for (const char* program : {"keyvane", "certloom", "keyvane-devserver"}) {
    fs::path page = kDocs / "man" / (std::string(program) + ".1");
    SCOPED_TRACE(page.string());
    RunResult plain = runTool("/usr/bin/man", {"--warnings", "-l", page.string()});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.err, "");
    EXPECT_NE(plain.out.find("NAME"), std::string::npos);
    RunResult packed = runTool("/usr/bin/man", {"--warnings", "-l", page.string() + ".gz"});
    EXPECT_EQ(packed.err, "");
    EXPECT_EQ(packed.out, plain.out);
  }
}

// The NAME line must read "program - summary" to whatis parsing, as lintian checks.
TEST_F(Docs, WhatisReadsTheNameLine) {
  if (!fs::exists("/usr/bin/lexgrog"))
    GTEST_SKIP() << "lexgrog (Debian package man-db) is not installed";
  for (const std::string program : {"keyvane", "certloom"}) {
    fs::path page = kDocs / "man" / (program + ".1.gz");
    std::string summary = linesOf(runProgram(program, {"--help"}).out).at(0);
    RunResult parsed = runTool("/usr/bin/lexgrog", {page.string()});
    EXPECT_EQ(parsed.status, 0) << parsed.err;
    EXPECT_EQ(parsed.out, page.string() + ": \"" + program + " - " + summary + "\"\n");
  }
  fs::path devserver = kDocs / "man" / "keyvane-devserver.1.gz";
  RunResult parsed = runTool("/usr/bin/lexgrog", {devserver.string()});
  EXPECT_EQ(parsed.status, 0) << parsed.err;
  EXPECT_TRUE(parsed.out.starts_with(devserver.string() + ": \"keyvane-devserver - "))
      << parsed.out;
}

// The lines of the rendered page's section `heading`, up to the next section.
std::vector<std::string> sectionLines(const std::vector<std::string>& page,
                                      const std::string& heading) {
  std::vector<std::string> lines;
  bool inside = false;
  for (const std::string& line : page) {
    bool sectionLine = !line.empty() && line[0] != ' ';
    if (inside && sectionLine) break;
    if (inside && !line.empty()) lines.push_back(line);
    if (line == heading) inside = true;
  }
  return lines;
}

// A synopsis breaks only between words: an option and its value, and a
// bracketed group, stay on one line at any width, and nothing hyphenates.
TEST_F(Docs, SynopsisLinesBreakOnlyBetweenWords) {
  if (!fs::exists("/usr/bin/man")) GTEST_SKIP() << "man (Debian package man-db) is not installed";
  for (const char* program : {"keyvane", "certloom", "keyvane-devserver"}) {
    for (int width : {60, 80, 100, 120}) {
      SCOPED_TRACE(std::string(program) + " at " + std::to_string(width) + " columns");
      fs::path page = kDocs / "man" / (std::string(program) + ".1");
      RunResult rendered = runTool("/usr/bin/man", {"-l", page.string()}, width);
      std::vector<std::string> synopsis = sectionLines(linesOf(rendered.out), "SYNOPSIS");
      ASSERT_FALSE(synopsis.empty());
      for (const std::string& line : synopsis) {
        EXPECT_EQ(std::count(line.begin(), line.end(), '['),
                  std::count(line.begin(), line.end(), ']'))
            << line;
        EXPECT_FALSE(line.ends_with("-") || line.ends_with("\u2010")) << line;
      }
    }
  }
}

// What the pages teach beyond the command tree has sections of its own.
TEST_F(Docs, PagesHaveTheirTeachingSections) {
  if (!fs::exists("/usr/bin/man")) GTEST_SKIP() << "man (Debian package man-db) is not installed";
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"keyvane", {"DESCRIPTION", "COMMANDS", "EXIT STATUS", "DIAGNOSTICS", "FILES", "EXAMPLES"}},
      {"certloom", {"DESCRIPTION", "COMMANDS", "EXIT STATUS", "FILES", "NOTES", "EXAMPLES"}},
      {"keyvane-devserver", {"DESCRIPTION", "OPTIONS", "PROTOCOL", "EXIT STATUS", "EXAMPLES"}},
  };
  for (const auto& [program, headings] : cases) {
    SCOPED_TRACE(program);
    fs::path page = kDocs / "man" / (std::string(program) + ".1");
    std::vector<std::string> lines = linesOf(runTool("/usr/bin/man", {"-l", page.string()}).out);
    for (const std::string& heading : headings) {
      EXPECT_FALSE(sectionLines(lines, heading).empty()) << heading;
    }
  }
  // Each secret command's synopsis names its arguments.
  fs::path keyvane = kDocs / "man" / "keyvane.1";
  std::vector<std::string> synopsis =
      sectionLines(linesOf(runTool("/usr/bin/man", {"-l", keyvane.string()}).out), "SYNOPSIS");
  for (const std::string expected : {"keyvane get [flags] key", "keyvane set [flags] key value"}) {
    EXPECT_NE(std::find(synopsis.begin(), synopsis.end(), "       " + expected), synopsis.end())
        << expected;
  }
}

// The rows of one table of a help text ("Available Commands:", "Flags:").
std::vector<std::string> tableRows(const std::string& help, const std::string& heading) {
  std::vector<std::string> rows;
  bool inside = false;
  for (const std::string& line : linesOf(help)) {
    if (line == heading) {
      inside = true;
    } else if (inside && line.empty()) {
      break;
    } else if (inside) {
      rows.push_back(line);
    }
  }
  return rows;
}

// The text of the page's subsection `heading`: up to the next subsection or section.
std::string subsection(const std::vector<std::string>& page, const std::string& heading) {
  std::string text;
  bool inside = false;
  for (const std::string& line : page) {
    bool headingLine = line.starts_with("   ") && line.size() > 3 && line[3] != ' ';
    bool sectionLine = !line.empty() && line[0] != ' ';
    if (inside && (headingLine || sectionLine)) break;
    if (inside) text += line + "\n";
    if (line == "   " + heading) inside = true;
  }
  return text;
}

// The first "--name" of a help table row.
std::string longOptionIn(const std::string& row) {
  std::size_t start = row.find("--");
  if (start == std::string::npos) return "";
  std::size_t end = row.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-", start + 2);
  return row.substr(start, end - start);
}

// Walks the program's help from the root: every command it lists has a
// subsection, which has every option that the command's help lists, its own
// and inherited (--help is described once for all).
TEST_F(Docs, PagesHaveEveryCommandAndOptionThatHelpLists) {
  if (!fs::exists("/usr/bin/man")) GTEST_SKIP() << "man (Debian package man-db) is not installed";
  for (const std::string program : {"keyvane", "certloom"}) {
    RunResult rendered =
        runTool("/usr/bin/man", {"-l", (kDocs / "man" / (program + ".1")).string()});
    std::vector<std::string> page = linesOf(rendered.out);
    std::vector<std::vector<std::string>> pending;
    for (const std::string& row :
         tableRows(runProgram(program, {"--help"}).out, "Available Commands:")) {
      pending.push_back({row.substr(2, row.find(' ', 2) - 2)});
    }
    int commands = 0;
    while (!pending.empty()) {
      std::vector<std::string> path = pending.back();
      pending.pop_back();
      std::vector<std::string> args = path;
      args.push_back("--help");
      std::string help = runProgram(program, args).out;
      std::string heading = program;
      for (const std::string& word : path) heading += " " + word;
      SCOPED_TRACE(heading);
      std::string section = subsection(page, heading);
      EXPECT_NE(section, "");
      ++commands;
      for (const std::string& row : tableRows(help, "Available Commands:")) {
        std::vector<std::string> child = path;
        child.push_back(row.substr(2, row.find(' ', 2) - 2));
        pending.push_back(child);
      }
      for (const std::string table : {"Flags:", "Global Flags:"}) {
        for (const std::string& row : tableRows(help, table)) {
          std::string name = longOptionIn(row);
          ASSERT_NE(name, "") << row;
          if (name == "--help") continue;
          EXPECT_NE(section.find(name), std::string::npos) << name;
        }
      }
    }
    EXPECT_GT(commands, 5);
  }
}

}  // namespace

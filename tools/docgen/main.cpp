// mtls-docgen: writes the completion scripts and manual pages of the
// programs at build time, from their own command trees.
//   mtls-docgen completion PROGRAM SHELL OUTPUT
//   mtls-docgen manual PROGRAM README VERSION OUTPUT
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "internal/base/error.h"
#include "internal/base/file.h"
#include "internal/clis/certloom/rootcmd.h"
#include "internal/clis/keyvane/rootcmd.h"
#include "internal/shell/execute.h"
#include "tools/devserver/options.h"
#include "tools/docgen/command_page.h"
#include "tools/docgen/devserver_page.h"
#include "tools/docgen/readme_examples.h"
#include "tools/docgen/usage_completion.h"
#include "tools/docgen/usage_text.h"

namespace {

constexpr std::string_view kDevserver = "keyvane-devserver";
constexpr std::string_view kExamplesHeading = "## Using them";
constexpr std::string_view kDevserverHeading = "## The dev server";
constexpr std::string_view kProtocolOpening = "The protocol:";

// A program's command tree with the option values it is bound to.
struct ProgramTree {
  // Members are destroyed in reverse order, so the option values, declared before `root`, outlive
  // the tree bound to them.
  keyvane::Values keyvaneValues;
  certloom::GenerateOptions certloomOptions;
  std::unique_ptr<shell::ShellCommand> root;
};

base::Result<std::unique_ptr<ProgramTree>> treeOf(std::string_view program) {
  // Allocated on the heap so that the option values keep their address when the result is moved to
  // the caller.
  auto tree = std::make_unique<ProgramTree>();
  if (program == "keyvane") {
    tree->root = keyvane::newRootCommand(tree->keyvaneValues);
  } else if (program == "certloom") {
    tree->root = certloom::newRootCommand(tree->certloomOptions);
  } else {
    return base::Fail("no command tree for \"" + std::string(program) + "\"");
  }
  return tree;
}

// The script exactly as "PROGRAM completion SHELL" prints it; the dev
// server's, which answers no completion requests, from its usage text.
base::Result<std::string> completionScript(std::string_view program, const std::string& shell) {
  if (program == kDevserver) {
    auto usage = docgen::ParseUsage(program, devserver::kUsage);
    RETURN_IF_ERROR(usage);
    return docgen::UsageCompletionScript(program, *usage, shell);
  }
  auto root = treeOf(program);
  RETURN_IF_ERROR(root);
  std::ostringstream out;
  std::ostringstream err;
  // The callback answers nullopt whatever it is asked, so it brings no outside value into the
  // script.
  shell::RunContext run(out, err, [](std::string_view) { return std::optional<std::string>(); });
  auto result = shell::ExecuteChosen(*(*root)->root, {"completion", shell}, run);
  // The message is what the run wrote to `err`; anything already in `out` is dropped.
  if (result.error) return base::Fail(err.str());
  return out.str();
}

base::Result<std::string> manualPage(std::string_view program, const std::string& readmePath,
                                     const std::string& version) {
  auto readme = base::ReadWholeFile(readmePath);
  RETURN_IF_ERROR(readme);
  // Package, notes, examples and protocol, in that order; the last three are filled in below. For
  // a command tree the protocol stays empty.
  docgen::PageSource source{"mtls-tools " + version, {}, {}, {}};
  if (program == kDevserver) {
    auto blocks = docgen::ReadmeExamples(*readme, kDevserverHeading);
    RETURN_IF_ERROR(blocks);
    auto protocol = docgen::ReadmeParagraph(*readme, kDevserverHeading, kProtocolOpening);
    RETURN_IF_ERROR(protocol);
    // The blocks are read from the README section of this heading and then narrowed to those for
    // `program`.
    source.examples = docgen::ExamplesFor(*blocks, program);
    source.protocol = *protocol;
    source.notes = docgen::DevserverNotes();
    return docgen::UsageTextPage(program, devserver::kUsage, source);
  }
  auto blocks = docgen::ReadmeExamples(*readme, kExamplesHeading);
  RETURN_IF_ERROR(blocks);
  source.examples = docgen::ExamplesFor(*blocks, program);
  auto root = treeOf(program);
  RETURN_IF_ERROR(root);
  // treeOf has already refused every name but keyvane and certloom, so the other branch can only
  // mean certloom.
  source.notes = program == "keyvane" ? docgen::KeyvaneNotes() : docgen::CertloomNotes();
  return docgen::CommandTreePage(*(*root)->root, source);
}

base::Result<void> writeFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closing before the check flushes the buffer, so a write that fails only at that point is
  // reported too. A failed open also leaves the stream in the failed state tested below.
  file.close();
  if (!file) return base::Fail("writing " + path + " failed");
  return {};
}

// The counts include OUTPUT, which is not used here: main takes it as the last argument. A wrong
// count or an unknown first word gives the usage as the error.
base::Result<std::string> generate(const std::vector<std::string>& args) {
  if (args.size() == 4 && args[0] == "completion") return completionScript(args[1], args[2]);
  if (args.size() == 5 && args[0] == "manual") return manualPage(args[1], args[2], args[3]);
  return base::Fail(
      "usage: mtls-docgen completion PROGRAM SHELL OUTPUT\n"
      "       mtls-docgen manual PROGRAM README VERSION OUTPUT");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto text = generate(args);
  if (text) {
    // The file is opened only once the whole text exists, so a failed generation leaves an
    // existing output file untouched.
    auto written = writeFile(args.back(), *text);
    if (written) return 0;
    // The write error replaces the text, so both kinds of failure reach the one message and exit
    // status below.
    text = base::Fail(written.error());
  }
  std::fprintf(stderr, "mtls-docgen: %s\n", text.error().message().c_str());
  return 1;
}

// The manual page of a program built on the command shell, written from its
// command tree: a section per command with its usage, description and options.
#pragma once

#include <string>

#include "internal/shell/command.h"
#include "tools/docgen/page_notes.h"
#include "tools/docgen/readme_examples.h"

namespace docgen {

struct PageSource {
  std::string package;  // "mtls-tools 0.1.0", the page's source
  PageNotes notes;
  std::vector<ExampleBlock> examples;
  std::string protocol;  // Markdown prose, for a program that serves a protocol
};

/// The page of the program whose finished tree `root` is, as a run without
/// words sees it; hidden commands and options are left out.
std::string CommandTreePage(shell::ShellCommand& root, const PageSource& source);

}  // namespace docgen

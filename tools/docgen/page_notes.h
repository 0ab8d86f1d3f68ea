// What a program's manual page says beyond its command tree or usage text:
// the description, what each command does and prints, exit status,
// diagnostics, environment, files, notes and related pages.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/docgen/roff.h"

namespace docgen {

/// One entry of a list section: the term as roff, the text as prose.
struct NoteEntry {
  std::string termRoff;
  std::string text;
};

/// What the page says of one command beyond its usage line and options.
struct CommandNotes {
  std::vector<std::string> arguments;  // the positional arguments, for its usage line
  /// In place of the one-line description: paragraphs apart by blank lines,
  /// tab-indented lines shown as typed.
  std::string description;
};

struct PageNotes {
  std::vector<std::string> description;          // paragraphs after the program's own summary
  std::map<std::string, CommandNotes> commands;  // by command path ("keyvane get")
  std::vector<NoteEntry> exitStatus;
  std::vector<NoteEntry> diagnostics;  // messages and what they mean
  std::vector<NoteEntry> environment;
  std::vector<NoteEntry> files;
  std::vector<std::string> notes;    // paragraphs
  std::string examplesIntroduction;  // a paragraph before the examples
  std::vector<std::string> seeAlso;  // page references such as "certloom(1)"
};

PageNotes KeyvaneNotes();
PageNotes CertloomNotes();
PageNotes DevserverNotes();

/// EXIT STATUS, DIAGNOSTICS, ENVIRONMENT, FILES, NOTES, EXAMPLES (when
/// `examples` has any) and SEE ALSO, in that order; sections without
/// entries are left out.
void WriteNotes(RoffWriter& page, const PageNotes& notes,
                const std::vector<std::vector<std::string>>& examples);

}  // namespace docgen

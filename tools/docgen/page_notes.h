// What a program's manual page says beyond its command tree or usage text:
// the description, exit status, environment, files and related pages.
#pragma once

#include <string>
#include <vector>

#include "tools/docgen/roff.h"

namespace docgen {

/// One entry of a list section: the term as roff, the text as prose.
struct NoteEntry {
  std::string termRoff;
  std::string text;
};

struct PageNotes {
  std::vector<std::string> description;  // paragraphs after the program's own summary
  std::vector<NoteEntry> exitStatus;
  std::vector<NoteEntry> environment;
  std::vector<NoteEntry> files;
  std::vector<std::string> seeAlso;  // page references such as "certloom(1)"
};

PageNotes KeyvaneNotes();
PageNotes CertloomNotes();
PageNotes DevserverNotes();

/// EXIT STATUS, ENVIRONMENT, FILES, EXAMPLES (when `examples` has any) and
/// SEE ALSO, in that order.
void WriteNotes(RoffWriter& page, const PageNotes& notes,
                const std::vector<std::vector<std::string>>& examples);

}  // namespace docgen

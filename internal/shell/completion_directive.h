// The directive of a completion answer: a bit set that tells the completion
// scripts what to do with the candidates.
#pragma once

#include <string>

namespace shell {

enum CompletionDirective : unsigned {
  kDirectiveDefault = 0,        // use the candidates, else complete file names
  kDirectiveError = 1,          // offer nothing
  kDirectiveNoSpace = 2,        // add no space after the inserted candidate
  kDirectiveNoFileComp = 4,     // never fall back to file names
  kDirectiveFilterFileExt = 8,  // the candidates are file-name extensions
  kDirectiveFilterDirs = 16,    // complete directory names (in the one candidate, if any)
  kDirectiveKeepOrder = 32,     // show the candidates in the given order
};

/// Readable names of the set directive bits joined by ", ", or "default".
std::string DirectiveNames(unsigned directive);

}  // namespace shell

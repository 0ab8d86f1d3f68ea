// Finishing a command tree: the shell's built-in commands and options.
#pragma once

#include <string>
#include <vector>

#include "internal/shell/command.h"

namespace shell {

/// Adds the built-in commands (help when the root has commands of its own,
/// the completion request, and completion unless the program has its own)
/// and --help on every command, then merges the option sets. The tree is
/// not changed afterwards; call once, after the program's own definitions.
void FinishTree(ShellCommand& root);

/// Whether FinishTree has run on the tree of `root`.
bool IsFinished(const ShellCommand& root);

/// Which on-demand built-in commands a run of `args` on the finished tree
/// of `root` sees.
Visibility VisibilityFor(const ShellCommand& root, const std::vector<std::string>& args);

}  // namespace shell

// A listing of what the shell makes of random command lines on both
// programs' real command trees: how each line resolves, how the chosen
// command parses it, what a completion request answers for it and what a run
// of it prints. Two builds that list the same text read command lines alike.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace shell::model {

/// Writes five lines per program for each command line: the line, how it
/// resolves, how the chosen command parses the rest, what a completion request
/// of the line answers and what a run prints. The lines are a fixed set of
/// edge cases, then `count` lines drawn from `seed`.
void WriteListing(std::ostream& out, std::uint32_t seed, int count);

/// The 64-bit FNV-1a hash of `text`, in 16 hexadecimal digits.
std::string Digest(std::string_view text);

}  // namespace shell::model

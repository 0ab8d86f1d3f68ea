// The clock and the validity period of new certificates.
#pragma once

#include <ctime>
#include <functional>

namespace certloom {

/// Reads the current time; tests put a fixed clock in its place.
using Clock = std::function<std::time_t()>;
Clock systemClock();

/// `time` plus `years` in the local time zone: the year changes, the month,
/// day and wall-clock time stay, and a 29 February that does not exist in the
/// target year becomes 1 March.
std::time_t addYearsLocal(std::time_t time, int years);

struct Validity {
  std::time_t notBefore = 0;
  std::time_t notAfter = 0;
};

/// notBefore from one reading of `clock`; notAfter from a second reading plus `years`.
Validity readValidity(const Clock& clock, int years);

}  // namespace certloom

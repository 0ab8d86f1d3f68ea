#include "internal/clis/certloom/validity.h"

#include "internal/base/platform.h"

namespace certloom {

Clock systemClock() {
  return [] { return std::time(nullptr); };
}

std::time_t addYearsLocal(std::time_t time, int years) {
  std::tm local = base::LocalCalendarTime(time);
  local.tm_year += years;
  // Let the zone's rules for the new date decide whether daylight saving
  // applies; mktime also rolls 29 February over to 1 March.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

Validity readValidity(const Clock& clock, int years) {
  Validity validity;
  validity.notBefore = clock();
  validity.notAfter = addYearsLocal(clock(), years);
  return validity;
}

}  // namespace certloom

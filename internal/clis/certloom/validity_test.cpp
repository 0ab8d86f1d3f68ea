#include "internal/clis/certloom/validity.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/process.h"

namespace certloom {
namespace {

class ValidityTest : public testing::Test {
 protected:
  void TearDown() override { testsupport::UseTimeZone(std::nullopt); }
  static std::time_t local(int year, int month, int day, int hour) {
    std::tm tm{};
    tm.tm_year = year - 1900, tm.tm_mon = month - 1, tm.tm_mday = day, tm.tm_hour = hour;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
  }
  static std::string utc(std::time_t t) {
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::gmtime(&t));
    return text;
  }
};

TEST_F(ValidityTest, TwentyNinthOfFebruaryRollsToFirstOfMarch) {
  testsupport::UseTimeZone(testsupport::kBerlinTimeZone);
  std::time_t made = local(2028, 2, 29, 10);
  EXPECT_EQ(utc(made), "2028-02-29 09:00:00");
  EXPECT_EQ(addYearsLocal(made, 10), local(2038, 3, 1, 10));
  EXPECT_EQ(addYearsLocal(made, 1), local(2029, 3, 1, 10));
  EXPECT_EQ(addYearsLocal(made, 4), local(2032, 2, 29, 10));
}

TEST_F(ValidityTest, WallClockTimeIsKeptAcrossAnOffsetChange) {
  // Daylight saving starts on 12 March 2028 but on 11 March 2029 here, so a
  // leaf made on 11 March 2028 at 10:00 standard time ends at 10:00 summer time.
  testsupport::UseTimeZone("EST5EDT,M3.2.0,M11.1.0");
  std::time_t made = local(2028, 3, 11, 10);
  EXPECT_EQ(utc(made), "2028-03-11 15:00:00");
  EXPECT_EQ(utc(addYearsLocal(made, 1)), "2029-03-11 14:00:00");
}

TEST_F(ValidityTest, NotAfterComesFromASecondReading) {
  testsupport::UseTimeZone("UTC");
  std::time_t readings[] = {local(2030, 6, 1, 12), local(2030, 6, 1, 12) + 1};
  int next = 0;
  Validity validity = readValidity([&] { return readings[next++]; }, 10);
  EXPECT_EQ(next, 2);
  EXPECT_EQ(utc(validity.notBefore), "2030-06-01 12:00:00");
  EXPECT_EQ(utc(validity.notAfter), "2040-06-01 12:00:01");
}

}  // namespace
}  // namespace certloom

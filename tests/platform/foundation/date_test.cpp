/*
 * Tests Date, which measures time in seconds from a reference date lying 978307200 seconds after
 * the Unix epoch. It checks conversion to and from Unix time, reading of the system clock, and
 * arithmetic and comparison in seconds.
 */
#include "foundation/date.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tz {
namespace {

TEST(DateTest, ConvertsBetweenUnixTimeAndTheReferenceDate) {
  EXPECT_EQ(Date::fromUnixTime(978307200).timeIntervalSinceReferenceDate(), 0);
  EXPECT_EQ(Date::fromReferenceDate(0).timeIntervalSince1970(), 978307200);
  // 2024-01-01 00:00:00 UTC
  EXPECT_EQ(Date::fromUnixTime(1704067200).timeIntervalSinceReferenceDate(), 725760000);
  // -1.5 seconds from the reference date is 978307200 - 1.5 = 978307198.5 Unix seconds; fractions
  // are kept.
  EXPECT_EQ(Date::fromReferenceDate(-1.5).timeIntervalSince1970(), 978307198.5);
}

TEST(DateTest, NowFollowsTheSystemClock) {
  const double unixNow =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  // One second of slack covers the gap between the two clock reads.
  EXPECT_NEAR(Date::now().timeIntervalSince1970(), unixNow, 1.0);
  EXPECT_GT(Date::now(), Date::fromUnixTime(1704067200));
}

TEST(DateTest, ArithmeticAndComparison) {
  const Date start = Date::fromReferenceDate(100);
  const Date later = start.addingTimeInterval(60.5);
  EXPECT_EQ(later.timeIntervalSinceReferenceDate(), 160.5);
  EXPECT_EQ(later.timeIntervalSince(start), 60.5);
  EXPECT_EQ(start.timeIntervalSince(later), -60.5);
  EXPECT_EQ(start + 60.5, later);
  EXPECT_EQ(later - 60.5, start);
  EXPECT_LT(start, later);
  EXPECT_GE(later, start);
  Date moving = start;
  moving += 1;
  EXPECT_EQ(moving.timeIntervalSinceReferenceDate(), 101);
  // A time ten seconds back gives a negative interval from now.
  EXPECT_LT(Date::now().addingTimeInterval(-10).timeIntervalSinceNow(), 0);
}

}  // namespace
}  // namespace tz

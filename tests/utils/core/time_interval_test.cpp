/*
 * Tests the time_interval unit constants and the conversion of an interval in seconds into whole
 * hours, minutes and milliseconds. Also tests duration formatting in several styles and unit sets,
 * and English spelled-out numbers.
 */
#include "utils/core/time_interval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tz {
namespace {

TEST(TimeInterval, Constants) {
  EXPECT_EQ(time_interval::minute, 60);
  EXPECT_EQ(time_interval::hour, 3600);
  EXPECT_EQ(time_interval::day, 86400);
}

// Whole units truncate toward zero, and milliseconds holds only the part below one second, with
// its sign kept. For example, 7199.9 gives 1 hour, 119 minutes and 899 ms, because the stored
// fraction is just under 0.9. NaN maps to 0. Infinity saturates minutes to the int64 maximum,
// hours to that maximum divided by 3600, and milliseconds to 0.
TEST(TimeInterval, WholeUnits) {
  struct Case {
    double interval;
    std::int64_t hours, minutes, milliseconds;
  };
  const Case cases[] = {
      {7199.9, 1, 119, 899},
      {119.9, 0, 1, 900},
      {1.2345, 0, 0, 234},
      {-1.5, 0, 0, -500},
      {-7200.5, -2, -120, -500},
      {0, 0, 0, 0},
      {NAN, 0, 0, 0},
      {INFINITY, std::numeric_limits<std::int64_t>::max() / 3600,
       std::numeric_limits<std::int64_t>::max(), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hours(c.interval), c.hours) << c.interval;
    EXPECT_EQ(minutes(c.interval), c.minutes) << c.interval;
    EXPECT_EQ(milliseconds(c.interval), c.milliseconds) << c.interval;
  }
}

// Positional style leaves out hours below one hour but always shows minutes, as in "0:05". The
// other styles drop zero units, as in "1h 3s", except that zero itself shows as 0 seconds.
// Fractional seconds are truncated, so 3723.9 still ends in 3s. Hours are not rolled into days, so
// 90000 is 25 hours.
TEST(TimeInterval, DurationStrings) {
  struct Case {
    double interval;
    DurationStyle style;
    const char* text;
  };
  using S = DurationStyle;
  const Case cases[] = {
      {3723, S::positional, "1:02:03"},
      {123, S::positional, "2:03"},
      {5, S::positional, "0:05"},
      {3600, S::positional, "1:00:00"},
      {-123, S::positional, "-2:03"},
      {3723.9, S::abbreviated, "1h 2m 3s"},
      {3603, S::abbreviated, "1h 3s"},
      {0, S::abbreviated, "0s"},
      {3723, S::brief, "1hr 2min 3sec"},
      {7322, S::shortStyle, "2 hr, 2 min, 2 sec"},
      {3661, S::full, "1 hour, 1 minute, 1 second"},
      {7322, S::full, "2 hours, 2 minutes, 2 seconds"},
      {0, S::full, "0 seconds"},
      {3723, S::spellOut, "one hour, two minutes, three seconds"},
      {90000, S::full, "25 hours"},
  };
  for (const auto& c : cases) EXPECT_EQ(durationString(c.interval, c.style), c.text) << c.text;
}

// The flags select units in the order days, hours, minutes, seconds. An unselected larger unit
// folds into the next selected one, so with only minutes and seconds, 3723 shows as 62:03. No
// selected unit, NaN or infinity gives nullopt.
TEST(TimeInterval, FormattedUnitsAndFailures) {
  EXPECT_EQ(formatted(90061, {true, true, true, true}, DurationStyle::abbreviated), "1d 1h 1m 1s");
  EXPECT_EQ(formatted(90061, {true, false, false, false}, DurationStyle::full), "1 day");
  EXPECT_EQ(formatted(3723, {false, false, true, true}, DurationStyle::positional), "62:03");
  EXPECT_EQ(formatted(42, {false, false, false, true}, DurationStyle::positional), "42");
  EXPECT_EQ(formatted(10, {}, DurationStyle::full), std::nullopt);
  EXPECT_EQ(durationString(NAN, DurationStyle::full), std::nullopt);
  EXPECT_EQ(durationString(INFINITY, DurationStyle::full), std::nullopt);
}

// Words are joined with spaces, with a hyphen between tens and ones. Zero parts inside a number
// are skipped, as in "one thousand five". Negatives get a "minus" prefix. The int64 minimum, whose
// magnitude exceeds the int64 maximum, still starts with "minus nine quintillion".
TEST(TimeInterval, SpelledOutNumbers) {
  struct Case {
    std::int64_t number;
    const char* text;
  };
  const Case cases[] = {
      {0, "zero"},
      {13, "thirteen"},
      {21, "twenty-one"},
      {100, "one hundred"},
      {1005, "one thousand five"},
      {123456, "one hundred twenty-three thousand four hundred fifty-six"},
      {-40, "minus forty"},
  };
  for (const auto& c : cases) EXPECT_EQ(spelledOut(c.number), c.text);
  EXPECT_EQ(spelledOut(std::numeric_limits<std::int64_t>::min()).rfind("minus nine quintillion", 0),
            0u);
}

}  // namespace
}  // namespace tz

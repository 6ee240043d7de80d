#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tz {

// Seconds, as a floating number.
using TimeInterval = double;

namespace time_interval {
inline constexpr TimeInterval minute = 60;
inline constexpr TimeInterval hour = 3600;
inline constexpr TimeInterval day = 86400;
}  // namespace time_interval

// Whole hours: the interval truncated to whole seconds, then divided by 3600
// (towards zero). Not-a-number gives 0; beyond the integer range, its limits.
std::int64_t hours(TimeInterval interval);
// The interval divided by 60, truncated towards zero.
std::int64_t minutes(TimeInterval interval);
// The fractional part (with the interval's sign) in whole milliseconds.
std::int64_t milliseconds(TimeInterval interval);

// The calendar units a duration may be written in.
struct DurationUnits {
  bool day = false;
  bool hour = false;
  bool minute = false;
  bool second = false;

  static DurationUnits hoursMinutesSeconds() { return {false, true, true, true}; }
  bool empty() const { return !day && !hour && !minute && !second; }
};

// How the units are written (3723 seconds in hours, minutes and seconds):
// positional "1:02:03", abbreviated "1h 2m 3s", brief "1hr 2min 3sec",
// short "1 hr, 2 min, 3 sec", full "1 hour, 2 minutes, 3 seconds",
// spellOut "one hour, two minutes, three seconds".
enum class DurationStyle { positional, abbreviated, brief, shortStyle, full, spellOut };

// The duration as text in the given units and style (English). The smallest
// unit takes the truncated rest; zero-valued units are left out (positional:
// only leading ones, while at least two units are left). A negative interval
// gets a leading "-". Nothing when no unit is allowed or the interval is not
// finite.
std::optional<std::string> formatted(TimeInterval interval, DurationUnits units,
                                     DurationStyle style);

// formatted() with hours, minutes and seconds.
std::optional<std::string> durationString(TimeInterval interval, DurationStyle style);

// An integer written out in English words ("twenty-one").
std::string spelledOut(std::int64_t number);

}  // namespace tz

#pragma once

#include <optional>

#include "foundation/date.h"

namespace tz::core {

// Parts of a date; unset parts are nothing.
struct DateComponents {
  std::optional<int> year;
  std::optional<int> month;
  std::optional<int> day;
  std::optional<int> hour;
  std::optional<int> minute;
  std::optional<int> second;

  friend bool operator==(const DateComponents&, const DateComponents&) = default;
};

// A Gregorian calendar in the process's local time zone (the TZ variable or
// the system's zone, clock changes included) or at a fixed offset from UTC.
class Calendar {
 public:
  // The local time zone.
  static Calendar current();
  // A fixed offset east of UTC, in seconds (0 for UTC).
  static Calendar fixedOffset(int secondsEastOfUTC);

  // The date's year, month, day, hour, minute and second in this calendar.
  DateComponents components(const Date& date) const;
  // The first moment of the date's day in this calendar.
  Date startOfDay(const Date& date) const;

 private:
  explicit Calendar(std::optional<int> offset) : offset_(offset) {}
  std::optional<int> offset_;  // nothing: local time
};

}  // namespace tz::core

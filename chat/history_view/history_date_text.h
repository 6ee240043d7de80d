#pragma once

#include <string>

#include "foundation/date.h"

namespace tz {

// How a locale writes a date with an abbreviated month and a short time.
struct HistoryDateConventions {
  enum class Order { monthDayYear, dayMonthYear, yearMonthDay };
  Order order = Order::monthDayYear;
  bool twelveHour = false;
  std::string monthAbbreviation;  // of the month being written
  std::string dayPeriod;          // "AM" / "PM" when twelveHour
};

// The conventions of a POSIX locale ("" for the user's, from the
// environment; one that is not installed falls back to "C") for the local
// time of `date`.
HistoryDateConventions historyDateConventions(Date date, const std::string& localeName);

// `date` in local time with an abbreviated date and a short time:
// "Dec 13, 2026, 8:34 PM", "13 Dec 2026, 20:34" or "2026 Dec 13, 20:34".
std::string historyDateText(Date date, const HistoryDateConventions& conventions);
std::string historyDateText(Date date, const std::string& localeName = "");

}  // namespace tz

#include "utils/core/calendar.h"

#include <cmath>
#include <ctime>

namespace tz::core {
namespace {

std::time_t wholeUnixSeconds(const Date& date) {
  return static_cast<std::time_t>(std::floor(date.timeIntervalSince1970()));
}

// The broken-down time of `seconds` in UTC, or local time when `local`.
std::tm brokenDown(std::time_t seconds, bool local) {
  std::tm parts{};
  if (local) {
    localtime_r(&seconds, &parts);
  } else {
    gmtime_r(&seconds, &parts);
  }
  return parts;
}

}  // namespace

Calendar Calendar::current() { return Calendar(std::nullopt); }

Calendar Calendar::fixedOffset(int secondsEastOfUTC) { return Calendar(secondsEastOfUTC); }

DateComponents Calendar::components(const Date& date) const {
  const std::time_t seconds = wholeUnixSeconds(date) + offset_.value_or(0);
  const std::tm parts = brokenDown(seconds, !offset_);
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
          parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

Date Calendar::startOfDay(const Date& date) const {
  const std::time_t seconds = wholeUnixSeconds(date);
  if (offset_) {
    const std::time_t shifted = seconds + *offset_;
    const std::time_t dayStart = shifted - ((shifted % 86400) + 86400) % 86400;
    return Date::fromUnixTime(static_cast<double>(dayStart - *offset_));
  }
  std::tm parts = brokenDown(seconds, true);
  parts.tm_hour = 0;
  parts.tm_min = 0;
  parts.tm_sec = 0;
  parts.tm_isdst = -1;
  // Where midnight does not exist (a clock change at 00:00), mktime gives the
  // first moment that does.
  const std::time_t start = std::mktime(&parts);
  return Date::fromUnixTime(static_cast<double>(start));
}

}  // namespace tz::core

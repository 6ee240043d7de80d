#pragma once

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "foundation/date.h"
#include "utils/core/calendar.h"

namespace tz {

// A time of day in whole hours (0 ... 23) and minutes (0 ... 59). Every
// construction and write limits the numbers; decoding keeps them as stored.
class Time {
 public:
  Time() = default;
  Time(int hour, int minute);
  // The date's hour and minute in the calendar (seconds dropped).
  Time(const Date& date, const core::Calendar& calendar);

  int hour() const { return hour_; }
  int minute() const { return minute_; }
  void setHour(int hour);
  void setMinute(int minute);

  // hour * 3600 + minute * 60 seconds.
  double timeInterval() const;
  // Components with only hour and minute set.
  core::DateComponents dateComponents() const;
  // "HH:MM", two digits each.
  std::string string() const;

  friend bool operator==(const Time&, const Time&) = default;
  friend void from_json(const nlohmann::json& json, Time& time);

 private:
  int hour_ = 0;
  int minute_ = 0;
};

void to_json(nlohmann::json& json, const Time& time);
void from_json(const nlohmann::json& json, Time& time);

// The start of the date's day in the calendar plus the time's interval as a
// plain duration (on a day with a clock change the wall clock may differ).
Date dateAt(const Date& date, const Time& time, const core::Calendar& calendar);

}  // namespace tz

template <>
struct std::hash<tz::Time> {
  std::size_t operator()(const tz::Time& time) const noexcept;
};

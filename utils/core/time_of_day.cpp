/*
 * Implements an hour-and-minute time of day whose setters limit the hour to 0...23 and the minute
 * to 0...59. Both constructors go through those setters, and the interval, string, JSON and date
 * helpers read the stored pair.
 */
#include "utils/core/time_of_day.h"

#include <cstdio>

#include "utils/core/hashing.h"
#include "utils/core/numbers.h"

namespace tz {

Time::Time(int hour, int minute) {
  setHour(hour);
  setMinute(minute);
}

Time::Time(const Date& date, const core::Calendar& calendar) {
  const auto parts = calendar.components(date);
  // A component the calendar leaves unset counts as 0.
  setHour(parts.hour.value_or(0));
  setMinute(parts.minute.value_or(0));
}

void Time::setHour(int hour) { hour_ = clamped(hour, 0, 23); }

void Time::setMinute(int minute) { minute_ = clamped(minute, 0, 59); }

double Time::timeInterval() const {
  return static_cast<double>(hour_) * 3600 + static_cast<double>(minute_) * 60;
}

core::DateComponents Time::dateComponents() const {
  core::DateComponents parts;
  parts.hour = hour_;
  parts.minute = minute_;
  return parts;
}

std::string Time::string() const {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", hour_, minute_);
  return text;
}

void to_json(nlohmann::json& json, const Time& time) {
  json = {{"hour", time.hour()}, {"minute", time.minute()}};
}

void from_json(const nlohmann::json& json, Time& time) {
  // Writes the members directly through friend access, so decoded values skip the setters' limits.
  json.at("hour").get_to(time.hour_);
  json.at("minute").get_to(time.minute_);
}

Date dateAt(const Date& date, const Time& time, const core::Calendar& calendar) {
  // The interval is added as plain seconds from the start of the day, e.g. 07:30 adds 27000.
  return calendar.startOfDay(date).addingTimeInterval(time.timeInterval());
}

}  // namespace tz

std::size_t std::hash<tz::Time>::operator()(const tz::Time& time) const noexcept {
  // Combines hour and then minute, the same two members the defaulted == compares.
  std::size_t seed = 0;
  tz::hashCombine(seed, std::hash<int>()(time.hour()));
  tz::hashCombine(seed, std::hash<int>()(time.minute()));
  return seed;
}

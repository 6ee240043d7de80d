#pragma once

#include <compare>

namespace tz {

// Seconds between 1970-01-01 00:00 UTC and 2001-01-01 00:00 UTC.
inline constexpr double kTimeIntervalBetween1970AndReferenceDate = 978307200.0;

// A point in time: seconds (fractional) since 2001-01-01 00:00 UTC.
class Date {
 public:
  // The reference date itself.
  constexpr Date() = default;
  static constexpr Date fromReferenceDate(double seconds) { return Date(seconds); }
  static constexpr Date fromUnixTime(double secondsSince1970) {
    return Date(secondsSince1970 - kTimeIntervalBetween1970AndReferenceDate);
  }
  // The current wall-clock time.
  static Date now();

  constexpr double timeIntervalSinceReferenceDate() const { return seconds_; }
  constexpr double timeIntervalSince1970() const {
    return seconds_ + kTimeIntervalBetween1970AndReferenceDate;
  }
  // Seconds from `other` to this date (positive when this date is later).
  constexpr double timeIntervalSince(const Date& other) const { return seconds_ - other.seconds_; }
  // Seconds from now to this date (negative for a past date).
  double timeIntervalSinceNow() const;

  constexpr Date addingTimeInterval(double seconds) const { return Date(seconds_ + seconds); }
  constexpr Date operator+(double seconds) const { return addingTimeInterval(seconds); }
  constexpr Date operator-(double seconds) const { return addingTimeInterval(-seconds); }
  constexpr Date& operator+=(double seconds) {
    seconds_ += seconds;
    return *this;
  }

  friend constexpr bool operator==(const Date&, const Date&) = default;
  friend constexpr auto operator<=>(const Date&, const Date&) = default;

 private:
  constexpr explicit Date(double seconds) : seconds_(seconds) {}
  double seconds_ = 0;
};

}  // namespace tz

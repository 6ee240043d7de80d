#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <variant>

#include "foundation/error.h"

namespace tz {

// The user-defaults key prefix of the once-only flags.
inline constexpr const char* kOneShotKeyPrefix = "disposable_event_";

// One analytics event: a named usage event with string parameters (optionally
// once-only per installation), or an error report.
class AnalyticsEvent {
 public:
  using Parameters = std::map<std::string, std::string>;

  struct Plain {
    std::string name;
    Parameters params;
    bool unique = false;
    friend bool operator==(const Plain&, const Plain&) = default;
  };
  struct ErrorReport {
    Error error;
    friend bool operator==(const ErrorReport&, const ErrorReport&) = default;
  };

  static AnalyticsEvent plain(std::string name, Parameters params = {}, bool unique = false) {
    return AnalyticsEvent(Plain{std::move(name), std::move(params), unique});
  }
  static AnalyticsEvent error(Error error) { return AnalyticsEvent(ErrorReport{std::move(error)}); }

  const Plain* asPlain() const { return std::get_if<Plain>(&value_); }
  const ErrorReport* asError() const { return std::get_if<ErrorReport>(&value_); }
  bool isUnique() const {
    const Plain* p = asPlain();
    return p != nullptr && p->unique;
  }

  // The user-defaults key of the once-only flag: the prefix followed by the
  // event's name, or by the error's domain.
  std::string oneShotKey() const;

  std::size_t hash() const;

  friend bool operator==(const AnalyticsEvent&, const AnalyticsEvent&) = default;

 private:
  explicit AnalyticsEvent(std::variant<Plain, ErrorReport> value) : value_(std::move(value)) {}
  std::variant<Plain, ErrorReport> value_;
};

}  // namespace tz

template <>
struct std::hash<tz::AnalyticsEvent> {
  std::size_t operator()(const tz::AnalyticsEvent& event) const { return event.hash(); }
};

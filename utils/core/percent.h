#pragma once

#include <concepts>
#include <cstddef>
#include <functional>

#include "utils/core/numbers.h"

namespace tz {

// A fraction kept within 0 ... 1; made from floating numbers and integers
// (literals included), out-of-range numbers limited silently.
class Percent {
 public:
  constexpr Percent() = default;
  Percent(double number) : value_(clamped(number, 0.0, 1.0)) {}
  template <std::integral I>
  Percent(I number) : value_(static_cast<double>(clamped<I>(number, 0, 1))) {}

  double value() const { return value_; }
  Percent inverted() const { return Percent(1 - value_); }

  // Shared and writable; 0 at first use.
  static Percent zero;

  friend bool operator==(const Percent&, const Percent&) = default;

 private:
  double value_ = 0;
};

inline Percent Percent::zero{};

}  // namespace tz

template <>
struct std::hash<tz::Percent> {
  std::size_t operator()(const tz::Percent& percent) const {
    return std::hash<double>()(percent.value());
  }
};

#pragma once

#include <algorithm>
#include <concepts>

#include "utils/core/soft_assertion.h"

namespace tz {

// A closed range lower ... upper.
template <typename T>
struct ClosedRange {
  T lowerBound;
  T upperBound;
};

// min(max(value, lower), upper). Crossed bounds are reported as a soft
// assertion and the upper bound comes back.
template <typename T>
T clamped(const T& value, const T& lower, const T& upper) {
  softAssert(lower <= upper, "invalid clamp range", "`to` should be greater than `from`");
  return std::min(std::max(value, lower), upper);
}

// min(max(value, range start), range end), without a check.
template <typename T>
T clamped(const T& value, const ClosedRange<T>& range) {
  return std::min(std::max(value, range.lowerBound), range.upperBound);
}

// True when value lies between the two bounds, given in either order.
template <typename T>
bool isBetween(const T& value, const T& a, const T& b) {
  return std::min(a, b) <= value && value <= std::max(a, b);
}

template <std::floating_point T>
T lerp(T from, T to, T fraction) {
  return from + (to - from) * fraction;
}

template <std::floating_point T>
T inverseLerp(T from, T to, T value) {
  return (value - from) / (to - from);
}

// Runs body max(n, 0) times; an exception stops the loop and passes on.
template <std::integral N, typename Body>
void times(N n, Body&& body) {
  for (N i = 0; i < n; ++i) body();
}

}  // namespace tz

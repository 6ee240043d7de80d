#pragma once

#include <cstddef>
#include <functional>
#include <utility>

#include "utils/core/numbers.h"

namespace tz {

// A value kept inside a closed range: every value stored is clamped into it.
// Equal and hashed by the value alone; the range takes no part.
template <typename T>
class Clamped {
 public:
  Clamped(T wrappedValue, ClosedRange<T> range)
      : value_(clamped(wrappedValue, range)), range_(std::move(range)) {}

  const T& wrappedValue() const { return value_; }
  void setWrappedValue(T value) { value_ = clamped(value, range_); }
  // Changes a copy and stores it back through the setter, so it is clamped too.
  template <typename F>
  void modify(F&& change) {
    T copy = value_;
    std::forward<F>(change)(copy);
    setWrappedValue(std::move(copy));
  }

  const ClosedRange<T>& range() const { return range_; }

  friend bool operator==(const Clamped& a, const Clamped& b) { return a.value_ == b.value_; }

 private:
  T value_;
  ClosedRange<T> range_;
};

}  // namespace tz

template <typename T>
struct std::hash<tz::Clamped<T>> {
  std::size_t operator()(const tz::Clamped<T>& clamped) const {
    return std::hash<T>{}(clamped.wrappedValue());
  }
};

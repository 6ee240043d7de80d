#pragma once

namespace tz {

// The size of a scroll indicator and how long it stays once scrolling stops,
// the same for UIKit's scroll view and the declarative one.
struct ScrollIndicatorMetrics {
  static constexpr double thickness = 3;
  static constexpr double minimumLength = 36;
  static constexpr double linger = 0.5;  // seconds
};

}  // namespace tz

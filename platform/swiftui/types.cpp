#include "swiftui/types.h"

#include <algorithm>
#include <cmath>

namespace tz::ui {

double Animation::progress(double fraction) const {
  const double t = std::clamp(fraction, 0.0, 1.0);
  switch (curve) {
    case Curve::linear:
      return t;
    case Curve::easeIn:
      return t * t;
    case Curve::easeOut:
      return t * (2 - t);
    case Curve::easeInOut:
      return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
    case Curve::spring: {
      // A critically damped spring settled at the end of the duration.
      const double k = 8;
      return 1 - (1 + k * t) * std::exp(-k * t) * (1 - t);
    }
  }
  return t;
}

double Animation::totalDuration() const {
  if (repeatCount <= 0) return infinity;
  return duration * repeatCount;
}

double Animation::progressAt(double elapsed) const {
  // Once every run is over the new value shows.
  if (duration <= 0 || elapsed >= totalDuration()) return 1;
  if (elapsed <= 0) return progress(0);
  const double runs = elapsed / duration;
  const double run = std::floor(runs);
  const double fraction = runs - run;
  const bool reversed = autoreverses && static_cast<long long>(run) % 2 == 1;
  return progress(reversed ? 1 - fraction : fraction);
}

}  // namespace tz::ui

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

}  // namespace tz::ui

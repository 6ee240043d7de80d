/*
 * Computes a uniform length scale as the square root of the transform's absolute determinant:
 * scale(2, 8) gives 4.
 */
#include "graphics/canvas.h"

#include <cmath>

namespace tz {

double Canvas::lengthScale() const {
  const AffineTransform t = transform();
  return std::sqrt(std::abs(t.a * t.d - t.b * t.c));
}

}  // namespace tz

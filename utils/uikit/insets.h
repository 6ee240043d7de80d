#pragma once

#include "graphics/geometry.h"

namespace tz {

// Edge-by-edge sum.
constexpr EdgeInsets operator+(const EdgeInsets& a, const EdgeInsets& b) {
  return {a.top + b.top, a.left + b.left, a.bottom + b.bottom, a.right + b.right};
}

// The same insets with left and right exchanged.
constexpr EdgeInsets mirrored(const EdgeInsets& insets) {
  return {insets.top, insets.right, insets.bottom, insets.left};
}

// The size less the insets on each axis.
constexpr Size inset(const Size& size, const EdgeInsets& insets) {
  return {size.width - insets.horizontal(), size.height - insets.vertical()};
}

// The rectangle with its origin moved by (left, top) and its size less the
// insets; nothing is standardized or clipped.
constexpr Rect inset(const Rect& rect, const EdgeInsets& insets) {
  return {rect.origin.x + insets.left, rect.origin.y + insets.top,
          rect.size.width - insets.horizontal(), rect.size.height - insets.vertical()};
}

}  // namespace tz

#pragma once

#include <cstdint>

#include "graphics/geometry.h"
#include "graphics/path.h"

namespace tz {

// The corners of a rectangle, combined as a set.
enum UIRectCorner : std::uint8_t {
  UIRectCornerNone = 0,
  UIRectCornerTopLeft = 1 << 0,
  UIRectCornerTopRight = 1 << 1,
  UIRectCornerBottomLeft = 1 << 2,
  UIRectCornerBottomRight = 1 << 3,
  UIRectCornerAllCorners = 0x0F,
};

inline UIRectCorner operator|(UIRectCorner a, UIRectCorner b) {
  return static_cast<UIRectCorner>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}

// A rectangle with the chosen corners rounded by elliptical quarter arcs of
// the radii (each cut to half the rectangle's side); the other corners
// stay square. Clockwise from the top-left.
Path roundedRectPath(const Rect& rect, UIRectCorner corners, Size radii);

}  // namespace tz

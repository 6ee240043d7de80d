#pragma once

#include <cstdint>

#include "foundation/option_set.h"
#include "graphics/geometry.h"
#include "graphics/path.h"

namespace tz {

// The corners of a rectangle, combined as a set.
struct UIRectCorner : OptionSet<UIRectCorner, std::uint8_t> {
  static constexpr UIRectCorner topLeft() { return {1u << 0}; }
  static constexpr UIRectCorner topRight() { return {1u << 1}; }
  static constexpr UIRectCorner bottomLeft() { return {1u << 2}; }
  static constexpr UIRectCorner bottomRight() { return {1u << 3}; }
  static constexpr UIRectCorner all() { return {0x0F}; }
};

// A rectangle with the chosen corners rounded by elliptical quarter arcs of
// the radii (each cut to half the rectangle's side); the other corners
// stay square. Clockwise from the top-left.
Path roundedRectPath(const Rect& rect, UIRectCorner corners, Size radii);

}  // namespace tz

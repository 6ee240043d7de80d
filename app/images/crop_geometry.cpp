/*
 * Geometry for dragging the corners of a crop frame: which corner a touch hits, keeping a point
 * inside bounds, and resizing a rect from one corner while the opposite corner stays put.
 */
#include "app/images/crop_geometry.h"

#include <algorithm>

#include "utils/core/numbers.h"
#include "utils/graphics/core_graphics.h"

namespace tz {

std::optional<RectVertex> vertexNear(const Rect& r, const Point& p, double radius) {
  const std::pair<RectVertex, Point> corners[] = {
      {RectVertex::topLeft, {r.minX(), r.minY()}},
      {RectVertex::topRight, {r.maxX(), r.minY()}},
      {RectVertex::bottomRight, {r.maxX(), r.maxY()}},
      {RectVertex::bottomLeft, {r.minX(), r.maxY()}},
  };
  // Corners are tested in array order, so when the radius covers several corners of a small rect,
  // the first listed wins.
  for (const auto& [vertex, corner] : corners) {
    if (distance(corner, p) <= radius) return vertex;
  }
  return std::nullopt;
}

Point clamped(const Point& p, double minX, double minY, double maxX, double maxY) {
  // Taking the max keeps the range valid when the bounds cross: with minX 10 and maxX 4, x is
  // pinned to 10.
  return {clamped(p.x, minX, std::max(minX, maxX)), clamped(p.y, minY, std::max(minY, maxY))};
}

Rect resizedByVertex(const Rect& r, RectVertex vertex, const Point& t, double minWidth,
                     double minHeight) {
  const double w = r.size.width;
  const double h = r.size.height;
  switch (vertex) {
    case RectVertex::topLeft: {
      // Example: dragging topLeft by (20, 0) on a rect 100 wide gives width 80 at x = maxX - 80,
      // so the right edge stays. With minWidth 90 the width stops at 90.
      const double nw = std::max(minWidth, w - t.x);
      const double nh = std::max(minHeight, h - t.y);
      return {r.maxX() - nw, r.maxY() - nh, nw, nh};
    }
    case RectVertex::topRight: {
      const double nw = std::max(minWidth, w + t.x);
      const double nh = std::max(minHeight, h - t.y);
      return {r.minX(), r.maxY() - nh, nw, nh};
    }
    case RectVertex::bottomRight: {
      const double nw = std::max(minWidth, w + t.x);
      const double nh = std::max(minHeight, h + t.y);
      return {r.origin.x, r.origin.y, nw, nh};
    }
    case RectVertex::bottomLeft: {
      const double nw = std::max(minWidth, w - t.x);
      const double nh = std::max(minHeight, h + t.y);
      return {r.maxX() - nw, r.minY(), nw, nh};
    }
  }
  // Reached only by a value outside the four cases; the rect comes back unchanged.
  return r;
}

}  // namespace tz

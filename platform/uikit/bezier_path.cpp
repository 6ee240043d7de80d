/*
 * Builds a closed rectangle outline in which the selected corners are replaced by cubic Bézier
 * approximations of elliptical quarter arcs. It walks the edges clockwise from the top-left,
 * drawing a line up to each corner and then, for a rounded corner, a curve around it.
 */
#include "uikit/bezier_path.h"

#include <algorithm>

namespace tz {
namespace {

// How far along a tangent the control points of a quarter circle lie.
constexpr double kQuarterArc = 0.5522847498;

}  // namespace

Path roundedRectPath(const Rect& rect, UIRectCorner corners, Size radii) {
  Path path;
  if (rect.size.width <= 0 || rect.size.height <= 0) return path;
  // Example: a 100×40 rect with radii 30×30 keeps rx 30 but gets ry 20, and the control points sit
  // about 16.6 and 11.0 along the tangents.
  const double rx = std::clamp(radii.width, 0.0, rect.size.width / 2);
  const double ry = std::clamp(radii.height, 0.0, rect.size.height / 2);
  const double left = rect.origin.x, top = rect.origin.y;
  const double right = left + rect.size.width, bottom = top + rect.size.height;
  const double cx = rx * kQuarterArc, cy = ry * kQuarterArc;
  // Rounding needs both radii positive; if either is zero, every corner stays square.
  const bool rounds = rx > 0 && ry > 0;
  const bool topLeft = rounds && corners.contains(UIRectCorner::topLeft());
  const bool topRight = rounds && corners.contains(UIRectCorner::topRight());
  const bool bottomRight = rounds && corners.contains(UIRectCorner::bottomRight());
  const bool bottomLeft = rounds && corners.contains(UIRectCorner::bottomLeft());

  path.moveTo({topLeft ? left + rx : left, top});
  if (topRight) {
    path.addLineTo({right - rx, top});
    path.addCurveTo({right, top + ry}, {right - rx + cx, top}, {right, top + ry - cy});
  } else {
    path.addLineTo({right, top});
  }
  if (bottomRight) {
    path.addLineTo({right, bottom - ry});
    path.addCurveTo({right - rx, bottom}, {right, bottom - ry + cy}, {right - rx + cx, bottom});
  } else {
    path.addLineTo({right, bottom});
  }
  if (bottomLeft) {
    path.addLineTo({left + rx, bottom});
    path.addCurveTo({left, bottom - ry}, {left + rx - cx, bottom}, {left, bottom - ry + cy});
  } else {
    path.addLineTo({left, bottom});
  }
  // An unrounded top-left needs no segment here, because closeSubpath draws the last edge back to
  // the start point.
  if (topLeft) {
    path.addLineTo({left, top + ry});
    path.addCurveTo({left + rx, top}, {left, top + ry - cy}, {left + rx - cx, top});
  }
  path.closeSubpath();
  return path;
}

}  // namespace tz

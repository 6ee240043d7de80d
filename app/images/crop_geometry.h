#pragma once

#include <array>
#include <optional>

#include "graphics/geometry.h"

namespace tz {

// The four drag handles of a crop frame.
enum class RectVertex { topLeft, topRight, bottomRight, bottomLeft };

inline constexpr std::array<RectVertex, 4> allRectVertices = {
    RectVertex::topLeft, RectVertex::topRight, RectVertex::bottomRight, RectVertex::bottomLeft};

// The first corner (top-left, top-right, bottom-right, bottom-left) within
// `radius` of the point.
std::optional<RectVertex> vertexNear(const Rect& rect, const Point& point, double radius);

// x clamped to minX ... max(minX, maxX), y likewise: the range is never empty.
Point clamped(const Point& point, double minX, double minY, double maxX, double maxY);

// The rect with one corner moved by the translation, the opposite corner
// fixed, and neither side below its minimum.
Rect resizedByVertex(const Rect& rect, RectVertex vertex, const Point& translation, double minWidth,
                     double minHeight);

}  // namespace tz

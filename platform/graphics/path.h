#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "graphics/geometry.h"

namespace tz {

struct PathElement {
  enum class Type {
    moveToPoint,
    addLineToPoint,
    addQuadCurveToPoint,
    addCurveToPoint,
    closeSubpath
  };

  Type type = Type::closeSubpath;
  // The element's points, control points first and the end point last:
  // 1 for move and line, 2 for a quadratic curve, 3 for a cubic, 0 for close.
  std::array<Point, 3> points{};

  int pointCount() const;
  friend bool operator==(const PathElement& a, const PathElement& b);
};

// A vector path of subpaths made of lines and Bezier curves. A line, curve or
// close without a current point is ignored, as there is nothing to draw from.
class Path {
 public:
  Path() = default;

  static Path rect(const Rect& rect);
  static Path ellipse(const Rect& rect);
  static Path roundedRect(const Rect& rect, double cornerRadius);

  void moveTo(Point p);
  void addLineTo(Point p);
  void addQuadCurveTo(Point to, Point control);
  void addCurveTo(Point to, Point control1, Point control2);
  void closeSubpath();
  void addRect(const Rect& rect);
  void addEllipse(const Rect& rect);
  void addRoundedRect(const Rect& rect, double cornerRadius);
  void addPath(const Path& other);

  const std::vector<PathElement>& elements() const { return elements_; }
  void forEachElement(const std::function<void(const PathElement&)>& body) const;
  bool isEmpty() const { return elements_.empty(); }
  std::optional<Point> currentPoint() const { return current_; }

  // Bounds of all points, control points included; the null rect when empty.
  Rect boundingBox() const;
  // Bounds of the curves themselves (their extremes), not of the control points.
  Rect pathBoundingBox() const;

  // A copy with every point mapped by the transform.
  Path applying(const AffineTransform& transform) const;
  Path translated(double dx, double dy) const;

  friend bool operator==(const Path& a, const Path& b) { return a.elements_ == b.elements_; }

 private:
  std::vector<PathElement> elements_;
  std::optional<Point> current_;
  std::optional<Point> subpathStart_;
};

}  // namespace tz

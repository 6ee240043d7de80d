#pragma once

#include <functional>
#include <optional>

#include "graphics/geometry.h"

namespace tz {

// An infinite straight line: vertical (x = constant) or sloped
// (y = slope x + intercept).
struct Line {
  enum class Kind { vertical, sloped };

  Kind kind = Kind::vertical;
  double x = 0;  // vertical
  double slope = 0;
  double intercept = 0;

  static Line vertical(double x) { return {Kind::vertical, x, 0, 0}; }
  static Line sloped(double slope, double intercept) { return {Kind::sloped, 0, slope, intercept}; }
  // Through two points; vertical when their x are exactly equal.
  static Line through(const Point& p1, const Point& p2);

  // A sloped line whose slope's magnitude is below 2^-52.
  bool isHorizontal() const;
  std::optional<Point> pointAtX(double x) const;
  std::optional<Point> pointAtY(double y) const;
  bool contains(const Point& p) const;
  bool isParallel(const Line& other, double tolerance) const;
  std::optional<Point> intersection(const Line& other) const;

  friend bool operator==(const Line& a, const Line& b);
};

struct LineSegment {
  Point a;
  Point b;

  Line line() const { return Line::through(a, b); }
  double length() const;
  double distance(const Point& p) const;
  // On the segment's line and within its bounds, ends included.
  bool contains(const Point& p) const;
  std::optional<Point> intersection(const LineSegment& other) const;

  friend bool operator==(const LineSegment&, const LineSegment&) = default;
};

}  // namespace tz

template <>
struct std::hash<tz::Line> {
  std::size_t operator()(const tz::Line& line) const noexcept;
};

template <>
struct std::hash<tz::LineSegment> {
  std::size_t operator()(const tz::LineSegment& segment) const noexcept;
};

#pragma once

#include <vector>

#include "graphics/path.h"

namespace tz {

// Replaces the curves of a path by straight lines, n steps per curve.
class PathPolygonizer {
 public:
  struct Accuracy {
    enum class Kind { custom, low, medium, high };
    Kind kind = Kind::medium;
    int capacity = 0;  // custom only

    static Accuracy custom(int capacity) { return {Kind::custom, capacity}; }
    static Accuracy low() { return {Kind::low, 0}; }
    static Accuracy medium() { return {Kind::medium, 0}; }
    static Accuracy high() { return {Kind::high, 0}; }

    // 3, 10, 20, or the custom capacity; a capacity below 1 counts as 1, as a
    // curve needs at least one step.
    int stepCount() const;

    friend bool operator==(const Accuracy&, const Accuracy&) = default;
  };

  explicit PathPolygonizer(Accuracy accuracy) : accuracy(accuracy) {}
  virtual ~PathPolygonizer() = default;

  // The path with every curve replaced by n lines to its samples; a curve
  // with no point to start from (first, or right after a close) is dropped.
  Path polygonize(const Path& path) const;

  Accuracy accuracy;
};

// The n + 1 samples of Bezier curves at t = i / n.
struct QuadCurveInterpolator {
  static std::vector<Point> points(const Point& start, const Point& control, const Point& end,
                                   const PathPolygonizer& polygonizer);
};
struct CubicCurveInterpolator {
  static std::vector<Point> points(const Point& start, const Point& control1, const Point& control2,
                                   const Point& end, const PathPolygonizer& polygonizer);
};

Path polygonized(const Path& path,
                 PathPolygonizer::Accuracy accuracy = PathPolygonizer::Accuracy::medium());
// The shoelace area of the polygonized outline, signed by its direction;
// reports "nan path area" when the sum is NaN.
double signedArea(const Path& path,
                  PathPolygonizer::Accuracy accuracy = PathPolygonizer::Accuracy::medium());
double area(const Path& path,
            PathPolygonizer::Accuracy accuracy = PathPolygonizer::Accuracy::medium());
// The centroid of the polygonized outline; (0, 0) with the report "invalid
// path area" when the area is zero or NaN.
Point centroid(const Path& path,
               PathPolygonizer::Accuracy accuracy = PathPolygonizer::Accuracy::medium());

}  // namespace tz

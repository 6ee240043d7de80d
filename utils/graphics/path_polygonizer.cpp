/*
 * Flattens Bezier curves into runs of line commands by sampling each one at a step count chosen by
 * Accuracy. It then measures the flattened outline with shoelace sums. signedArea, area and
 * centroid each polygonize again; centroid does so twice, once through signedArea and once for its
 * own sum.
 */
#include "utils/graphics/path_polygonizer.h"

#include <cmath>

#include "utils/core/soft_assertion.h"
#include "utils/graphics/core_graphics.h"
#include "utils/graphics/path_command.h"

namespace tz {

int PathPolygonizer::Accuracy::stepCount() const {
  switch (kind) {
    case Kind::low:
      return 3;
    case Kind::medium:
      return 10;
    case Kind::high:
      return 20;
    case Kind::custom:
      return capacity < 1 ? 1 : capacity;
  }
  // Reached only for a kind outside the listed cases.
  return 10;
}

namespace {

// The polygonizer's steps along a curve: the points `at(t, 1 - t)` for t from
// 0 to 1 in equal steps, both ends included.
template <typename At>
std::vector<Point> sampled(const PathPolygonizer& polygonizer, At at) {
  const int n = polygonizer.accuracy.stepCount();
  std::vector<Point> out;
  out.reserve(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) {
    // n is at least 1, so this never divides by zero. Medium gives 11 samples at t = 0, 0.1, …, 1;
    // the first is the start point itself, so the first line added has zero length.
    const double t = static_cast<double>(i) / n;
    out.push_back(at(t, 1 - t));
  }
  return out;
}

}  // namespace

std::vector<Point> QuadCurveInterpolator::points(const Point& p0, const Point& p1, const Point& p2,
                                                 const PathPolygonizer& polygonizer) {
  return sampled(polygonizer, [&](double t, double u) {
    // Quadratic Bernstein weights: with p0 (0, 0), p1 (1, 2), p2 (2, 0) at t = 0.5, the weights
    // 0.25, 0.5 and 0.25 give (1, 1).
    return p0 * (u * u) + p1 * (2 * t * u) + p2 * (t * t);
  });
}

std::vector<Point> CubicCurveInterpolator::points(const Point& p0, const Point& p1, const Point& p2,
                                                  const Point& p3,
                                                  const PathPolygonizer& polygonizer) {
  return sampled(polygonizer, [&](double t, double u) {
    return p0 * (u * u * u) + p1 * (3 * t * u * u) + p2 * (3 * t * t * u) + p3 * (t * t * t);
  });
}

Path PathPolygonizer::polygonize(const Path& path) const {
  std::vector<PathCommand> list;
  forEachCommand(path, [&](const PathCommand& c) {
    switch (c.base) {
      case PathCommand::Base::move:
      case PathCommand::Base::line:
      case PathCommand::Base::close:
        list.push_back(c);
        return;
      case PathCommand::Base::quadCurve:
      case PathCommand::Base::curve:
        break;
    }
    if (list.empty() || list.back().base == PathCommand::Base::close) return;
    // After a move, a line or an earlier sampled curve, the last command's end is where this curve
    // starts.
    const Point start = *list.back().point();
    const std::vector<Point> samples =
        c.base == PathCommand::Base::quadCurve
            ? QuadCurveInterpolator::points(start, c.cp, c.to, *this)
            : CubicCurveInterpolator::points(start, c.cp1, c.cp2, c.to, *this);
    for (const Point& p : samples) list.push_back(PathCommand::line(p));
  });
  return pathFromCommands(list);
}

Path polygonized(const Path& path, PathPolygonizer::Accuracy accuracy) {
  return PathPolygonizer(accuracy).polygonize(path);
}

double signedArea(const Path& path, PathPolygonizer::Accuracy accuracy) {
  const std::vector<Point> p = points(polygonized(path, accuracy));
  double sum = 0;
  // The points of all subpaths form one ring that wraps from last to first. The square (0, 0), (1,
  // 0), (1, 1), (0, 1) sums to 2, giving area 1, positive when the square runs counterclockwise
  // with y up.
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Point& next = p[(i + 1) % p.size()];
    sum += p[i].x * next.y - p[i].y * next.x;
  }
  softAssert(!std::isnan(sum), "nan path area");
  return sum / 2;
}

double area(const Path& path, PathPolygonizer::Accuracy accuracy) {
  return std::abs(signedArea(path, accuracy));
}

Point centroid(const Path& path, PathPolygonizer::Accuracy accuracy) {
  const double a = signedArea(path, accuracy);
  if (a == 0 || std::isnan(a)) {
    softAssertionFailure("invalid path area");
    return {0, 0};
  }
  const std::vector<Point> p = points(polygonized(path, accuracy));
  Point sum;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Point& next = p[(i + 1) % p.size()];
    const double c = p[i].x * next.y - next.x * p[i].y;
    sum = sum + (p[i] + next) * c;
  }
  // For that unit square, cross terms of 1 weight (2, 1) and (1, 2), so the sum (3, 3) over 6
  // gives (0.5, 0.5).
  return sum / (6 * a);
}

}  // namespace tz

/*
 * Models infinite lines and finite segments, using exact-zero tests to tell vertical cases apart
 * and the kTinyGeometry tolerance elsewhere. It also gives both std::hash specializations, built
 * by chaining one mixing step. Segment queries rebuild the segment's line inline, then clip any
 * result to the segment's bounds.
 */
#include "utils/graphics/line.h"

#include <algorithm>
#include <cmath>

#include "utils/graphics/core_graphics.h"

namespace tz {
namespace {

// Folds one double into a running seed; callers chain it field by field, so call order changes the
// result.
std::size_t combine(std::size_t seed, double value) {
  // Zero's two signs hash alike, as they compare equal.
  const std::size_t h = std::hash<double>()(value == 0 ? 0.0 : value);
  return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace

Line Line::through(const Point& p1, const Point& p2) {
  const double dx = p1.x - p2.x;
  // Only an exactly zero run makes a vertical line; a tiny nonzero dx yields a huge slope.
  // Example: (0, 1) and (2, 5) give dx = -2, slope 2, intercept 1.
  if (dx == 0) return vertical(p1.x);
  const double slope = (p1.y - p2.y) / dx;
  return sloped(slope, p1.y - slope * p1.x);
}

bool Line::isHorizontal() const { return kind == Kind::sloped && std::abs(slope) < kTinyGeometry; }

std::optional<Point> Line::pointAtX(double atX) const {
  if (kind == Kind::vertical) return std::nullopt;
  return Point{atX, slope * atX + intercept};
}

std::optional<Point> Line::pointAtY(double atY) const {
  if (kind == Kind::vertical) return Point{x, atY};
  if (isHorizontal()) return std::nullopt;
  return Point{(atY - intercept) / slope, atY};
}

bool Line::contains(const Point& p) const {
  if (kind == Kind::vertical) return p.x == x;
  // Vertical membership needs an exact x; a sloped line lets the point's y miss by up to
  // kTinyGeometry.
  return std::abs(slope * p.x + intercept - p.y) <= kTinyGeometry;
}

bool Line::isParallel(const Line& other, double tolerance) const {
  if (kind == Kind::vertical && other.kind == Kind::vertical) return true;
  if (kind == Kind::sloped && other.kind == Kind::sloped) {
    return std::abs(slope - other.slope) < tolerance;
  }
  return false;
}

std::optional<Point> Line::intersection(const Line& other) const {
  if (kind == Kind::vertical && other.kind == Kind::sloped) {
    return Point{x, other.slope * x + other.intercept};
  }
  if (kind == Kind::sloped && other.kind == Kind::vertical) {
    return Point{other.x, slope * other.x + intercept};
  }
  // Two vertical lines give nothing, and so do sloped lines whose slopes differ by less than
  // kTinyGeometry, even when they coincide.
  if (kind == Kind::vertical) return std::nullopt;
  if (isTiny(std::abs(other.slope - slope))) return std::nullopt;
  // Solves slope·x + intercept = other.slope·x + other.intercept; y = 2x + 1 and y = -x + 4 give x
  // = 1, y = 3.
  const double ix = (intercept - other.intercept) / (other.slope - slope);
  return Point{ix, ix * other.slope + other.intercept};
}

bool operator==(const Line& a, const Line& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == Line::Kind::vertical) return a.x == b.x;
  return a.slope == b.slope && a.intercept == b.intercept;
}

double LineSegment::length() const { return tz::distance(a, b); }

double LineSegment::distance(const Point& p) const {
  const double l = length();
  if (l == 0) return tz::distance(p, a);
  // t is p's projection onto ab as a fraction of ab; outside 0 to 1 the nearest point is an end.
  // Example: a (0, 0), b (2, 0), p (1, 3) give t = 0.5, foot (1, 0), distance 3.
  const double t = ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / (l * l);
  if (t < 0) return tz::distance(p, a);
  if (t > 1) return tz::distance(p, b);
  return tz::distance(p, Point{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
}

bool LineSegment::contains(const Point& p) const {
  bool onLine;
  if (a.x - b.x != 0) {
    const double g = (a.y - b.y) / (a.x - b.x);
    onLine = std::abs(g * p.x + (a.y - g * a.x) - p.y) <= kTinyGeometry;
  } else {
    onLine = p.x == a.x;
  }
  return onLine && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) &&
         std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
}

std::optional<Point> LineSegment::intersection(const LineSegment& q) const {
  const Point& p1 = a;
  const Point& p2 = b;
  const bool selfVertical = p1.x - p2.x == 0;
  Point candidate;
  // Two vertical segments give nothing, and so do nonvertical ones whose slopes differ by less
  // than kTinyGeometry, even when they overlap.
  if (q.a.x - q.b.x == 0) {
    if (selfVertical) return std::nullopt;
    const double l = (p1.y - p2.y) / (p1.x - p2.x);
    candidate = {q.a.x, l * q.a.x + (p1.y - l * p1.x)};
  } else {
    const double o = (q.a.y - q.b.y) / (q.a.x - q.b.x);
    const double m = q.a.y - o * q.a.x;
    if (selfVertical) {
      candidate = {p1.x, o * p1.x + m};
    } else {
      const double l = (p1.y - p2.y) / (p1.x - p2.x);
      if (isTiny(std::abs(o - l))) return std::nullopt;
      const double ix = (p1.y - l * p1.x - m) / (o - l);
      candidate = {ix, m + o * ix};
    }
  }
  // The candidate lies on both infinite lines; it counts only when each segment's contains also
  // accepts it.
  if (q.contains(candidate) && contains(candidate)) return candidate;
  return std::nullopt;
}

}  // namespace tz

std::size_t std::hash<tz::Line>::operator()(const tz::Line& line) const noexcept {
  // Seeding with the kind keeps a vertical line apart from a sloped one with the same numbers;
  // only fields that operator== compares are hashed.
  std::size_t seed = static_cast<std::size_t>(line.kind);
  if (line.kind == tz::Line::Kind::vertical) return tz::combine(seed, line.x);
  return tz::combine(tz::combine(seed, line.slope), line.intercept);
}

std::size_t std::hash<tz::LineSegment>::operator()(const tz::LineSegment& s) const noexcept {
  // Order-dependent, so a segment and its reverse hash apart, just as defaulted == tells them
  // apart.
  return tz::combine(tz::combine(tz::combine(tz::combine(0, s.a.x), s.a.y), s.b.x), s.b.y);
}

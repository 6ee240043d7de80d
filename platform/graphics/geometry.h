#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace tz {

struct Point {
  double x = 0;
  double y = 0;

  static constexpr Point zero() { return {}; }

  // The point moved by (dx, dy).
  constexpr Point offsetBy(double dx, double dy) const { return {x + dx, y + dy}; }

  friend constexpr bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0;
  double height = 0;

  static constexpr Size zero() { return {}; }

  friend constexpr bool operator==(const Size&, const Size&) = default;
};

struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;

  static constexpr EdgeInsets zero() { return {}; }
  static constexpr EdgeInsets all(double value) { return {value, value, value, value}; }

  constexpr double horizontal() const { return left + right; }
  constexpr double vertical() const { return top + bottom; }

  friend constexpr bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

// A rectangle by origin and size. A negative width or height is allowed and
// read as extending to the left or up; the min/max accessors standardize.
// The null rectangle (no area, no position) is what a failed intersection
// gives; union with it leaves the other rectangle unchanged.
struct Rect {
  Point origin;
  Size size;

  constexpr Rect() = default;
  constexpr Rect(Point origin, Size size) : origin(origin), size(size) {}
  constexpr Rect(double x, double y, double width, double height)
      : origin{x, y}, size{width, height} {}

  static constexpr Rect zero() { return {}; }
  static constexpr Rect null() {
    constexpr double inf = std::numeric_limits<double>::infinity();
    return {inf, inf, 0, 0};
  }

  constexpr bool isNull() const {
    return origin.x == std::numeric_limits<double>::infinity() ||
           origin.y == std::numeric_limits<double>::infinity();
  }
  // True for the null rectangle and for one without area.
  constexpr bool isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

  constexpr double minX() const { return std::min(origin.x, origin.x + size.width); }
  constexpr double maxX() const { return std::max(origin.x, origin.x + size.width); }
  constexpr double midX() const { return origin.x + size.width / 2; }
  constexpr double minY() const { return std::min(origin.y, origin.y + size.height); }
  constexpr double maxY() const { return std::max(origin.y, origin.y + size.height); }
  constexpr double midY() const { return origin.y + size.height / 2; }
  constexpr double width() const { return size.width < 0 ? -size.width : size.width; }
  constexpr double height() const { return size.height < 0 ? -size.height : size.height; }
  constexpr Point center() const { return {midX(), midY()}; }

  // True when origin and size are all finite numbers.
  bool isFinite() const {
    return std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(size.width) &&
           std::isfinite(size.height);
  }

  // The same rectangle with a non-negative width and height.
  constexpr Rect standardized() const {
    if (isNull()) return *this;
    return {minX(), minY(), width(), height()};
  }

  constexpr Rect offsetBy(double dx, double dy) const {
    if (isNull()) return *this;
    return {origin.x + dx, origin.y + dy, size.width, size.height};
  }

  // Shrinks (or with negative values grows) each side; the null rectangle when
  // nothing is left.
  constexpr Rect insetBy(double dx, double dy) const {
    if (isNull()) return *this;
    Rect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    if (r.size.width < 0 || r.size.height < 0) return null();
    return r;
  }

  // Shrinks each side by its own amount; a side pushed past the other leaves
  // a negative extent, as the caller asked for.
  constexpr Rect insetBy(const EdgeInsets& insets) const {
    if (isNull()) return *this;
    return {origin.x + insets.left, origin.y + insets.top, size.width - insets.horizontal(),
            size.height - insets.vertical()};
  }

  constexpr Rect intersection(const Rect& other) const {
    if (isNull() || other.isNull()) return null();
    const double x0 = std::max(minX(), other.minX());
    const double y0 = std::max(minY(), other.minY());
    const double x1 = std::min(maxX(), other.maxX());
    const double y1 = std::min(maxY(), other.maxY());
    if (x1 < x0 || y1 < y0) return null();
    return {x0, y0, x1 - x0, y1 - y0};
  }

  constexpr bool intersects(const Rect& other) const {
    const Rect r = intersection(other);
    return !r.isNull();
  }

  // The smallest rectangle that holds both.
  constexpr Rect unionWith(const Rect& other) const {
    if (isNull()) return other.standardized();
    if (other.isNull()) return standardized();
    const double x0 = std::min(minX(), other.minX());
    const double y0 = std::min(minY(), other.minY());
    const double x1 = std::max(maxX(), other.maxX());
    const double y1 = std::max(maxY(), other.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
  }

  // Half-open: the max edges are outside.
  constexpr bool contains(const Point& p) const {
    if (isNull()) return false;
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
  }

  constexpr bool contains(const Rect& other) const {
    if (isNull() || other.isNull()) return false;
    return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() &&
           other.maxY() <= maxY();
  }

  // The smallest rectangle with integer edges that holds this one.
  Rect integral() const {
    if (isNull()) return *this;
    const double x0 = std::floor(minX());
    const double y0 = std::floor(minY());
    const double x1 = std::ceil(maxX());
    const double y1 = std::ceil(maxY());
    return {x0, y0, x1 - x0, y1 - y0};
  }

  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// A 2-D affine transform, applied to a point as
//   x' = a*x + c*y + tx,  y' = b*x + d*y + ty.
struct AffineTransform {
  double a = 1;
  double b = 0;
  double c = 0;
  double d = 1;
  double tx = 0;
  double ty = 0;

  static constexpr AffineTransform identity() { return {}; }
  static constexpr AffineTransform translation(double tx, double ty) {
    return {1, 0, 0, 1, tx, ty};
  }
  static constexpr AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  // Angle in radians; positive turns +x towards +y. Quarter turns are exact,
  // so turned rectangles keep whole-number edges.
  static AffineTransform rotation(double angle) {
    constexpr double kQuarterTurn = 1.5707963267948966;
    const double quarters = angle / kQuarterTurn;
    const double nearest = std::round(quarters);
    if (std::abs(quarters - nearest) < 1e-12 && std::abs(nearest) < 1e15) {
      const long long k = static_cast<long long>(nearest) % 4;
      const int q = static_cast<int>(k < 0 ? k + 4 : k);
      constexpr double kCos[4] = {1, 0, -1, 0};
      constexpr double kSin[4] = {0, 1, 0, -1};
      return {kCos[q], kSin[q], -kSin[q], kCos[q], 0, 0};
    }
    const double cs = std::cos(angle);
    const double sn = std::sin(angle);
    return {cs, sn, -sn, cs, 0, 0};
  }

  constexpr bool isIdentity() const { return *this == identity(); }

  // This transform followed by `next`.
  constexpr AffineTransform concatenating(const AffineTransform& next) const {
    return {a * next.a + b * next.c,
            a * next.b + b * next.d,
            c * next.a + d * next.c,
            c * next.b + d * next.d,
            tx * next.a + ty * next.c + next.tx,
            tx * next.b + ty * next.d + next.ty};
  }

  // A translation, scale or rotation applied before this transform.
  constexpr AffineTransform translatedBy(double dx, double dy) const {
    return translation(dx, dy).concatenating(*this);
  }
  constexpr AffineTransform scaledBy(double sx, double sy) const {
    return scale(sx, sy).concatenating(*this);
  }
  AffineTransform rotatedBy(double angle) const { return rotation(angle).concatenating(*this); }

  constexpr double determinant() const { return a * d - b * c; }

  // The inverse; a transform that cannot be inverted is returned unchanged.
  constexpr AffineTransform inverted() const {
    const double det = determinant();
    if (det == 0 || !(det == det)) return *this;
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
  }

  constexpr Point apply(const Point& p) const {
    return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
  }
  // A size is a vector: the translation does not apply.
  constexpr Size apply(const Size& s) const {
    return {a * s.width + c * s.height, b * s.width + d * s.height};
  }
  // The bounding box of the transformed corners.
  constexpr Rect apply(const Rect& r) const {
    if (r.isNull()) return r;
    const Point corners[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                              apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
    double x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Point& p : corners) {
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y);
      y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
  }

  friend constexpr bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

}  // namespace tz

#pragma once

#include <array>
#include <limits>
#include <optional>

#include "graphics/geometry.h"

namespace tz {

// Below this a length, ratio or side counts as zero (2^-52).
inline constexpr double kTinyGeometry = std::numeric_limits<double>::epsilon();
inline constexpr bool isTiny(double value) { return value < kTinyGeometry; }

// A distance between points small enough to treat them as one.
inline constexpr double kPointEpsilon = 0.01;

enum class RoundingRule {
  toNearestOrAwayFromZero,
  toNearestOrEven,
  up,
  down,
  towardZero,
  awayFromZero
};

enum class ScaleMode { fill, fit };

// Affine transforms.
// (sqrt(a^2 + c^2), sqrt(b^2 + d^2)).
Size scale(const AffineTransform& t);
// scale(t) with the first value negated when a < 0 and the second when d < 0.
Size signedScale(const AffineTransform& t);
// atan2(b, a), radians.
double rotationAngle(const AffineTransform& t);
// The transform followed by a translation by (x, y).
AffineTransform thenTranslated(const AffineTransform& t, double x, double y);
// The linear part kept, the translation replaced by (x, y).
AffineTransform withTranslation(const AffineTransform& t, double x, double y);

// Arithmetic, componentwise in the order x, y or width, height.
inline constexpr Point operator+(const Point& a, const Point& b) { return {a.x + b.x, a.y + b.y}; }
inline constexpr Point operator-(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y}; }
inline constexpr Point operator*(const Point& p, double k) { return {p.x * k, p.y * k}; }
inline constexpr Point operator/(const Point& p, double k) { return {p.x / k, p.y / k}; }
inline constexpr Point operator-(const Point& p) { return {-p.x, -p.y}; }
inline constexpr Size operator+(const Size& a, const Size& b) {
  return {a.width + b.width, a.height + b.height};
}
inline constexpr Size operator-(const Size& a, const Size& b) {
  return {a.width - b.width, a.height - b.height};
}
inline constexpr Size operator*(const Size& s, double k) { return {s.width * k, s.height * k}; }
inline constexpr Size operator/(const Size& s, double k) { return {s.width / k, s.height / k}; }
// x, y, width and height each multiplied.
inline constexpr Rect operator*(const Rect& r, double k) {
  return {r.origin.x * k, r.origin.y * k, r.size.width * k, r.size.height * k};
}

double roundedValue(double value, RoundingRule rule);
Size rounded(const Size& size, RoundingRule rule = RoundingRule::toNearestOrAwayFromZero);
Point rounded(const Point& point, RoundingRule rule = RoundingRule::toNearestOrAwayFromZero);
// The rectangle moved by the point's x and y.
Rect offset(const Rect& rect, const Point& by);

// Points.
double distance(const Point& a, const Point& b);
// ((x - minX) / width, (y - minY) / height) of the point in the rect.
Point normalized(const Point& p, const Rect& in);
// (width * x + minX, height * y + minY): the inverse of normalized.
Point denormalized(const Point& p, const Rect& in);
// The point turned by `angle` radians about `center`.
Point rotated(const Point& p, const Point& center, double angle);

// Sizes.
Size absolute(const Size& s);
Rect rect(const Size& s);
Point center(const Size& s);
bool isDegenerate(const Size& s);
// width / height; nothing when the smaller side is tiny.
std::optional<double> aspectRatio(const Size& s);
double minSide(const Size& s);
double maxSide(const Size& s);
double aspectFitScale(const Size& s, const Size& in);
Size aspectFitted(const Size& s, const Size& in);
double aspectFillScale(const Size& s, const Size& in);
Size aspectFilled(const Size& s, const Size& in);
// How much a rectangle of this size, turned by `angle`, must grow to cover
// its unturned self.
double rotationFillScale(const Size& s, double angle);
Size rotationFilled(const Size& s, double angle, bool inverse = false);

// Numbers against a rectangle's smaller side.
double ofMinSide(double value, const Rect& r);
double relativeToMinSide(double value, const Rect& r);

// Rectangles.
Point center(const Rect& r);
// The smaller, the larger of the stored width and height.
double minSide(const Rect& r);
double maxSide(const Rect& r);
// Stored width x stored height.
double area(const Rect& r);
// (minX, minY), (minX, maxY), (maxX, maxY), (maxX, minY).
std::array<Point, 4> corners(const Rect& r);
Rect rectWithCenter(const Point& center, const Size& size);
// Sum of the distances between corresponding corners.
double cornerDistance(const Rect& a, const Rect& b);
// A rect of this size centred in the container.
Rect centered(const Rect& r, const Rect& in);
Rect aspectFitted(const Rect& r, const Rect& in);
Rect aspectFilled(const Rect& r, const Rect& in);
// The transform that, applied about a view's centre, shows a view with frame
// `from` at frame `to`; the identity when a side of either is tiny.
AffineTransform transform(const Rect& from, const Rect& to);

}  // namespace tz

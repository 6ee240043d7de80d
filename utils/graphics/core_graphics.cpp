/*
 * Geometry helpers for affine transforms, rounding, points, sizes and rects. The transform readers
 * take the scale from the lengths of the matrix columns and the angle from its first column. The
 * size helpers compute fit, fill and rotation scale factors, which the rect helpers apply before
 * centring the result in a target rect. Several of them treat a side that isTiny() accepts as
 * degenerate and return a fixed factor instead of dividing by it.
 */
#include "utils/graphics/core_graphics.h"

#include <algorithm>
#include <cmath>

namespace tz {

Size scale(const AffineTransform& t) {
  // Uses the column lengths, so a transform scaled by (2, 3) and then rotated still gives 2 x 3.
  return {std::sqrt(t.a * t.a + t.c * t.c), std::sqrt(t.b * t.b + t.d * t.d)};
}

Size signedScale(const AffineTransform& t) {
  Size s = scale(t);
  // Only the signs of a and d are applied, so a flip by (-1, 1) gives width -1, and a 180°
  // rotation also reports (-1, -1).
  if (t.a < 0) s.width = -s.width;
  if (t.d < 0) s.height = -s.height;
  return s;
}

double rotationAngle(const AffineTransform& t) { return std::atan2(t.b, t.a); }

AffineTransform thenTranslated(const AffineTransform& t, double x, double y) {
  return t.concatenating(AffineTransform::translation(x, y));
}

AffineTransform withTranslation(const AffineTransform& t, double x, double y) {
  // Appends a translation by the difference, so the result's offset lands on (x, y) while its
  // linear part stays.
  return thenTranslated(t, x - t.tx, y - t.ty);
}

double roundedValue(double value, RoundingRule rule) {
  switch (rule) {
    case RoundingRule::toNearestOrAwayFromZero:
      // Halfway values go away from zero: 2.5 gives 3 and -2.5 gives -3.
      return std::round(value);
    case RoundingRule::toNearestOrEven:
      // nearbyint follows the current floating-point rounding mode; under round-to-nearest, 2.5
      // gives 2 and 3.5 gives 4.
      return std::nearbyint(value);  // default mode: ties to even
    case RoundingRule::up:
      return std::ceil(value);
    case RoundingRule::down:
      return std::floor(value);
    case RoundingRule::towardZero:
      return std::trunc(value);
    case RoundingRule::awayFromZero:
      // 1.2 gives 2 and -1.2 gives -2.
      return value < 0 ? std::floor(value) : std::ceil(value);
  }
  return value;
}

Size rounded(const Size& size, RoundingRule rule) {
  return {roundedValue(size.width, rule), roundedValue(size.height, rule)};
}

Point rounded(const Point& point, RoundingRule rule) {
  return {roundedValue(point.x, rule), roundedValue(point.y, rule)};
}

Rect offset(const Rect& r, const Point& by) { return r.offsetBy(by.x, by.y); }

double distance(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }

Point normalized(const Point& p, const Rect& in) {
  // Maps the rect's min corner to (0, 0) and its max corner to (1, 1): (150, 50) in (100, 0, 100,
  // 200) gives (0.5, 0.25), and denormalized() maps it back.
  return {(p.x - in.minX()) / in.width(), (p.y - in.minY()) / in.height()};
}

Point denormalized(const Point& p, const Rect& in) {
  return {in.width() * p.x + in.minX(), in.height() * p.y + in.minY()};
}

Point rotated(const Point& p, const Point& center, double angle) {
  // Move the centre to the origin, turn, move back.
  const AffineTransform t = AffineTransform::translation(-center.x, -center.y)
                                .concatenating(AffineTransform::rotation(angle))
                                .concatenating(AffineTransform::translation(center.x, center.y));
  return t.apply(p);
}

Size absolute(const Size& s) { return {std::abs(s.width), std::abs(s.height)}; }
Rect rect(const Size& s) { return {Point{}, s}; }
Point center(const Size& s) { return {s.width / 2, s.height / 2}; }
double minSide(const Size& s) { return std::min(s.width, s.height); }
double maxSide(const Size& s) { return std::max(s.width, s.height); }
// Degenerate when the smaller side is tiny, so a 100 x 0 size counts as degenerate.
bool isDegenerate(const Size& s) { return isTiny(minSide(s)); }

std::optional<double> aspectRatio(const Size& s) {
  if (isDegenerate(s)) return std::nullopt;
  return s.width / s.height;
}

double aspectFitScale(const Size& s, const Size& in) {
  // A tiny source keeps scale 1 and a tiny target gives 0. Otherwise the smaller ratio is used, so
  // 200 x 100 in 100 x 100 gives 0.5 and fits inside.
  if (isTiny(s.width) && isTiny(s.height)) return 1;
  if (isTiny(in.width) || isTiny(in.height)) return 0;
  return std::min(in.width / s.width, in.height / s.height);
}

Size aspectFitted(const Size& s, const Size& in) { return s * aspectFitScale(s, in); }

double aspectFillScale(const Size& s, const Size& in) {
  if (isTiny(s.width) || isTiny(s.height)) return 1;
  // The larger ratio covers the target: 200 x 100 in 100 x 100 gives 1 and overflows the width,
  // while 50 x 100 gives 2, making 100 x 200.
  return std::max(in.width / s.width, in.height / s.height);
}

Size aspectFilled(const Size& s, const Size& in) { return s * aspectFillScale(s, in); }

double rotationFillScale(const Size& s, double angle) {
  // A degenerate size has nothing to cover; 1 instead of dividing by ~0.
  if (isDegenerate(s)) return 1;
  // Divides by the smaller side: a 100 x 100 square at 45° gives (0.707·100 + 0.707·100) / 100 ≈
  // 1.414, and angle 0 gives 1.
  return (std::abs(std::sin(angle)) * maxSide(s) + std::abs(std::cos(angle)) * minSide(s)) /
         minSide(s);
}

Size rotationFilled(const Size& s, double angle, bool inverse) {
  const double factor = rotationFillScale(s, angle);
  // With inverse, the size is divided by the same factor instead of multiplied.
  return s * (inverse ? 1 / factor : factor);
}

double ofMinSide(double value, const Rect& r) { return value * minSide(r); }
// Inverse of ofMinSide(): 0.25 of a 200 x 400 rect is 50, and 50 relative to it is 0.25.
double relativeToMinSide(double value, const Rect& r) { return value / minSide(r); }

Point center(const Rect& r) { return {r.midX(), r.midY()}; }
double minSide(const Rect& r) { return std::min(r.size.width, r.size.height); }
double maxSide(const Rect& r) { return std::max(r.size.width, r.size.height); }
double area(const Rect& r) { return r.size.width * r.size.height; }

std::array<Point, 4> corners(const Rect& r) {
  // The order is min-min, min-max, max-max, max-min; cornerDistance() pairs corners by this order.
  return {Point{r.minX(), r.minY()}, Point{r.minX(), r.maxY()}, Point{r.maxX(), r.maxY()},
          Point{r.maxX(), r.minY()}};
}

Rect rectWithCenter(const Point& c, const Size& size) {
  return {c.x - size.width / 2, c.y - size.height / 2, size.width, size.height};
}

double cornerDistance(const Rect& a, const Rect& b) {
  const auto ca = corners(a);
  const auto cb = corners(b);
  double sum = 0;
  // Sums the distances between matching corners, so the result is 0 only when all four pairs
  // coincide.
  for (std::size_t i = 0; i < 4; ++i) sum += distance(ca[i], cb[i]);
  return sum;
}

Rect centered(const Rect& r, const Rect& in) {
  // Keeps r's size, ignores its origin and puts its middle on in's middle.
  return {in.origin.x + (in.size.width - r.size.width) / 2,
          in.origin.y + (in.size.height - r.size.height) / 2, r.size.width, r.size.height};
}

Rect aspectFitted(const Rect& r, const Rect& in) {
  // centered() replaces the origin passed through, so only r's size matters.
  return centered(Rect(r.origin, aspectFitted(r.size, in.size)), in);
}

Rect aspectFilled(const Rect& r, const Rect& in) {
  return centered(Rect(r.origin, aspectFilled(r.size, in.size)), in);
}

AffineTransform transform(const Rect& from, const Rect& to) {
  // Any tiny side gives the identity instead of a scale by or toward zero.
  if (isTiny(from.width()) || isTiny(from.height()) || isTiny(to.width()) || isTiny(to.height())) {
    return AffineTransform::identity();
  }
  // Scales by the ratio of each side and then translates by the difference between the two
  // centres.
  return AffineTransform::scale(to.width() / from.width(), to.height() / from.height())
      .concatenating(
          AffineTransform::translation(to.midX() - from.midX(), to.midY() - from.midY()));
}

}  // namespace tz

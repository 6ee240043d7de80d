/*
 * Builds vector paths as an ordered list of elements and answers questions about them. Each Path
 * keeps its elements together with a current point and the start of the current subpath. Lines,
 * curves and closes are appended only after a moveTo has set a current point. Rectangles, ellipses
 * and rounded rectangles are built from those same primitive calls, and addPath replays another
 * path through them. There are two boxes: boundingBox covers every stored point, while
 * pathBoundingBox solves each cubic for the places where it turns and so covers only the curve
 * itself. applying maps each point, and also the current point and subpath start, so further
 * drawing continues in the mapped space.
 */
#include "graphics/path.h"

#include <algorithm>
#include <cmath>

namespace tz {
namespace {

// The control-point distance that makes a cubic Bezier follow a quarter circle.
constexpr double kKappa = 0.5522847498307936;

// The first point sets both corners; every later point only widens the box. `any` tells an empty
// walk apart from a box at the origin.
void includePoint(double& x0, double& y0, double& x1, double& y1, bool& any, const Point& p) {
  if (!any) {
    x0 = x1 = p.x;
    y0 = y1 = p.y;
    any = true;
    return;
  }
  x0 = std::min(x0, p.x);
  x1 = std::max(x1, p.x);
  y0 = std::min(y0, p.y);
  y1 = std::max(y1, p.y);
}

// Parameters in (0, 1) where one coordinate of a cubic has a zero derivative.
std::vector<double> cubicExtremes(double p0, double p1, double p2, double p3) {
  // The derivative of the cubic is 3(a·t² + b·t + c), so its roots are the turning points of this
  // coordinate.
  const double a = -p0 + 3 * p1 - 3 * p2 + p3;
  const double b = 2 * (p0 - 2 * p1 + p2);
  const double c = p1 - p0;
  std::vector<double> ts;
  // When a is near zero the equation is linear. If b is also near zero there is no isolated root:
  // for 0,1,2,3 both a and b are 0, the coordinate only grows, and it yields no t.
  if (std::abs(a) < 1e-12) {
    if (std::abs(b) > 1e-12) ts.push_back(-c / b);
  } else {
    const double disc = b * b - 4 * a * c;
    // A negative discriminant means the coordinate has no turning point and only the ends bound
    // it.
    if (disc >= 0) {
      const double root = std::sqrt(disc);
      ts.push_back((-b + root) / (2 * a));
      ts.push_back((-b - root) / (2 * a));
    }
  }
  // Only strictly interior t are kept, because the caller adds the end points itself. The negated
  // test also drops a NaN.
  std::erase_if(ts, [](double t) { return !(t > 0 && t < 1); });
  return ts;
}

// Bernstein form of the cubic: t = 0 gives p0 and t = 1 gives p3.
Point cubicAt(const Point& p0, const Point& p1, const Point& p2, const Point& p3, double t) {
  const double u = 1 - t;
  return {u * u * u * p0.x + 3 * t * u * u * p1.x + 3 * t * t * u * p2.x + t * t * t * p3.x,
          u * u * u * p0.y + 3 * t * u * u * p1.y + 3 * t * t * u * p2.y + t * t * t * p3.y};
}

}  // namespace

int PathElement::pointCount() const {
  switch (type) {
    case Type::moveToPoint:
    case Type::addLineToPoint:
      return 1;
    case Type::addQuadCurveToPoint:
      return 2;
    case Type::addCurveToPoint:
      return 3;
    case Type::closeSubpath:
      return 0;
  }
  // Reached only for a value outside the enumerators.
  return 0;
}

// Only the first pointCount points are compared, so unused slots never make two elements differ.
bool operator==(const PathElement& a, const PathElement& b) {
  if (a.type != b.type) return false;
  for (int i = 0; i < a.pointCount(); ++i) {
    if (!(a.points[i] == b.points[i])) return false;
  }
  return true;
}

Path Path::rect(const Rect& rect) {
  Path path;
  path.addRect(rect);
  return path;
}

Path Path::ellipse(const Rect& rect) {
  Path path;
  path.addEllipse(rect);
  return path;
}

Path Path::roundedRect(const Rect& rect, double cornerRadius) {
  Path path;
  path.addRoundedRect(rect, cornerRadius);
  return path;
}

// Setting both the current point and the subpath start here is what lets closeSubpath return to
// this point.
void Path::moveTo(Point p) {
  elements_.push_back({PathElement::Type::moveToPoint, {p}});
  current_ = p;
  subpathStart_ = p;
}

void Path::addLineTo(Point p) {
  // With no current point the call adds nothing and leaves the state unchanged.
  if (!current_) return;
  elements_.push_back({PathElement::Type::addLineToPoint, {p}});
  current_ = p;
}

void Path::addQuadCurveTo(Point to, Point control) {
  if (!current_) return;
  // The arguments come end point first, but the element stores the control point first, matching
  // the points layout.
  elements_.push_back({PathElement::Type::addQuadCurveToPoint, {control, to}});
  current_ = to;
}

void Path::addCurveTo(Point to, Point control1, Point control2) {
  if (!current_) return;
  elements_.push_back({PathElement::Type::addCurveToPoint, {control1, control2, to}});
  current_ = to;
}

void Path::closeSubpath() {
  if (!current_) return;
  elements_.push_back({PathElement::Type::closeSubpath, {}});
  // A close does not clear the current point; it moves it back to the subpath start, so a line
  // drawn next starts from there.
  current_ = subpathStart_;
}

void Path::addRect(const Rect& r) {
  // A null rect adds no elements. Otherwise the four corners are added from the min corner, and
  // the subpath is closed.
  if (r.isNull()) return;
  const Rect s = r.standardized();
  moveTo({s.minX(), s.minY()});
  addLineTo({s.maxX(), s.minY()});
  addLineTo({s.maxX(), s.maxY()});
  addLineTo({s.minX(), s.maxY()});
  closeSubpath();
}

void Path::addEllipse(const Rect& r) {
  if (r.isNull()) return;
  const Rect s = r.standardized();
  const double cx = s.midX(), cy = s.midY();
  const double rx = s.width() / 2, ry = s.height() / 2;
  // Each quarter is one cubic whose handles are kappa times the radius long. It starts at the
  // rightmost point and passes through the points at ±ry and −rx. For a rect of 0,0,100,50 this
  // gives cx = 50, cy = 25, kx ≈ 27.61 and ky ≈ 13.81.
  const double kx = rx * kKappa, ky = ry * kKappa;
  moveTo({cx + rx, cy});
  addCurveTo({cx, cy + ry}, {cx + rx, cy + ky}, {cx + kx, cy + ry});
  addCurveTo({cx - rx, cy}, {cx - kx, cy + ry}, {cx - rx, cy + ky});
  addCurveTo({cx, cy - ry}, {cx - rx, cy - ky}, {cx - kx, cy - ry});
  addCurveTo({cx + rx, cy}, {cx + kx, cy - ry}, {cx + rx, cy - ky});
  closeSubpath();
}

void Path::addRoundedRect(const Rect& r, double cornerRadius) {
  if (r.isNull()) return;
  const Rect s = r.standardized();
  // A non-finite radius counts as 0, and no radius may exceed half the shorter side. A 100×40 rect
  // asked for 30 gets 20, and one asked for NaN becomes a plain rect.
  const double radius = std::clamp(std::isfinite(cornerRadius) ? cornerRadius : 0.0, 0.0,
                                   std::min(s.width(), s.height()) / 2);
  if (radius <= 0) {
    addRect(s);
    return;
  }
  // The arc control points sit k from each corner along its edges, since kappa·radius is measured
  // from the arc's end toward the corner. A radius of 20 gives k ≈ 8.95.
  const double k = radius * (1 - kKappa);
  const double x0 = s.minX(), y0 = s.minY(), x1 = s.maxX(), y1 = s.maxY();
  // The path starts just past the min corner on the top edge and alternates straight edges with
  // corner arcs.
  moveTo({x0 + radius, y0});
  addLineTo({x1 - radius, y0});
  addCurveTo({x1, y0 + radius}, {x1 - k, y0}, {x1, y0 + k});
  addLineTo({x1, y1 - radius});
  addCurveTo({x1 - radius, y1}, {x1, y1 - k}, {x1 - k, y1});
  addLineTo({x0 + radius, y1});
  addCurveTo({x0, y1 - radius}, {x0 + k, y1}, {x0, y1 - k});
  addLineTo({x0, y0 + radius});
  addCurveTo({x0 + radius, y0}, {x0, y0 + k}, {x0 + k, y0});
  closeSubpath();
}

// The elements go back through the builder calls, which turn the stored control-first order into
// each call's order. The current point and subpath start end where the other path's last element
// leaves them.
void Path::addPath(const Path& other) {
  for (const PathElement& e : other.elements_) {
    switch (e.type) {
      case PathElement::Type::moveToPoint:
        moveTo(e.points[0]);
        break;
      case PathElement::Type::addLineToPoint:
        addLineTo(e.points[0]);
        break;
      case PathElement::Type::addQuadCurveToPoint:
        addQuadCurveTo(e.points[1], e.points[0]);
        break;
      case PathElement::Type::addCurveToPoint:
        addCurveTo(e.points[2], e.points[0], e.points[1]);
        break;
      case PathElement::Type::closeSubpath:
        closeSubpath();
        break;
    }
  }
}

void Path::forEachElement(const std::function<void(const PathElement&)>& body) const {
  for (const PathElement& e : elements_) body(e);
}

// Control points count here, so the box can be larger than the curve. A cubic from (0,0) with
// controls (0,100) and (100,100) to (100,0) gets a height of 100, although the curve peaks at 75.
Rect Path::boundingBox() const {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;
  for (const PathElement& e : elements_) {
    for (int i = 0; i < e.pointCount(); ++i) includePoint(x0, y0, x1, y1, any, e.points[i]);
  }
  if (!any) return Rect::null();
  // A single point yields a zero-size rect, not the null rect.
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect Path::pathBoundingBox() const {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;
  // The walk tracks where the pen is, because each curve's equation needs its start point.
  Point current;
  Point start;
  for (const PathElement& e : elements_) {
    switch (e.type) {
      case PathElement::Type::moveToPoint:
        start = e.points[0];
        // A move both starts a subpath and is itself a point of the box.
        [[fallthrough]];
      case PathElement::Type::addLineToPoint:
        current = e.points[0];
        includePoint(x0, y0, x1, y1, any, current);
        break;
      case PathElement::Type::addQuadCurveToPoint:
      case PathElement::Type::addCurveToPoint: {
        // A quadratic is the cubic with control points 2/3 of the way to its control.
        Point c1, c2, to;
        if (e.type == PathElement::Type::addQuadCurveToPoint) {
          const Point q = e.points[0];
          to = e.points[1];
          c1 = {current.x + 2.0 / 3 * (q.x - current.x), current.y + 2.0 / 3 * (q.y - current.y)};
          c2 = {to.x + 2.0 / 3 * (q.x - to.x), to.y + 2.0 / 3 * (q.y - to.y)};
        } else {
          c1 = e.points[0];
          c2 = e.points[1];
          to = e.points[2];
        }
        // Turning points are found separately for x and for y, and the curve is evaluated at every
        // one of them. For the cubic above, y gives t = 0.5 and so y = 75. The x roots fall at 0
        // and 1 and are dropped, so the box spans 0..100 by 0..75.
        std::vector<double> ts = cubicExtremes(current.x, c1.x, c2.x, to.x);
        const std::vector<double> ty = cubicExtremes(current.y, c1.y, c2.y, to.y);
        ts.insert(ts.end(), ty.begin(), ty.end());
        for (double t : ts) includePoint(x0, y0, x1, y1, any, cubicAt(current, c1, c2, to, t));
        // The curve's start point was already counted with the previous element; only its end is
        // added here.
        includePoint(x0, y0, x1, y1, any, to);
        current = to;
        break;
      }
      case PathElement::Type::closeSubpath:
        // A close adds no points: its implied line runs between points that are already in the
        // box.
        current = start;
        break;
    }
  }
  if (!any) return Rect::null();
  return {x0, y0, x1 - x0, y1 - y0};
}

Path Path::applying(const AffineTransform& transform) const {
  // The current point and subpath start are mapped too, so appending to the copy continues in the
  // transformed space.
  Path copy = *this;
  for (PathElement& e : copy.elements_) {
    for (int i = 0; i < e.pointCount(); ++i) e.points[i] = transform.apply(e.points[i]);
  }
  if (copy.current_) copy.current_ = transform.apply(*copy.current_);
  if (copy.subpathStart_) copy.subpathStart_ = transform.apply(*copy.subpathStart_);
  return copy;
}

Path Path::translated(double dx, double dy) const {
  return applying(AffineTransform::translation(dx, dy));
}

}  // namespace tz

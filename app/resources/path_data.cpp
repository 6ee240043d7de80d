/*
 * Turns path-data text into a Path. PathDataReader is a cursor over the text that skips spaces and
 * commas before each token and yields command letters, numbers and one-digit arc flags.
 * parsePathData drives it one command at a time and tracks the current point, the subpath start
 * and the last control point, which relative coordinates, Z and the smooth S and T curves need.
 * addArc turns each elliptical arc into cubic curves that span at most a quarter turn each.
 */
#include "app/resources/path_data.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>
#include <vector>

namespace tz {

namespace {

class PathDataReader {
 public:
  explicit PathDataReader(std::string_view data) : data_(data) {}

  // Commas count as whitespace, so "1,2", "1 2" and "1, 2" all read alike.
  void skipSeparators() {
    while (pos_ < data_.size() &&
           (std::isspace(static_cast<unsigned char>(data_[pos_])) || data_[pos_] == ',')) {
      ++pos_;
    }
  }

  bool atEnd() {
    skipSeparators();
    return pos_ >= data_.size();
  }

  bool nextIsNumber() {
    skipSeparators();
    if (pos_ >= data_.size()) return false;
    char c = data_[pos_];
    return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
  }

  std::optional<char> command() {
    skipSeparators();
    if (pos_ >= data_.size() || !std::isalpha(static_cast<unsigned char>(data_[pos_]))) {
      return std::nullopt;
    }
    return data_[pos_++];
  }

  std::optional<double> number() {
    skipSeparators();
    const char* begin = data_.data() + pos_;
    const char* end = data_.data() + data_.size();
    // std::from_chars rejects a leading "+", so it is stepped over here.
    if (begin < end && *begin == '+') ++begin;
    double value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // Infinity and NaN, which from_chars can parse, are refused, as is text that holds no number;
    // the cursor stays put on failure.
    if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    pos_ = static_cast<std::size_t>(ptr - data_.data());
    return value;
  }

  // An arc flag: a single "0" or "1", which may be written without a separator.
  std::optional<bool> flag() {
    skipSeparators();
    if (pos_ >= data_.size() || (data_[pos_] != '0' && data_[pos_] != '1')) return std::nullopt;
    // Because a flag is one digit, "0110" reads as the flags 0 and 1 followed by the number 10.
    return data_[pos_++] == '1';
  }

 private:
  std::string_view data_;
  std::size_t pos_ = 0;
};

// Adds the elliptical arc from `from` to `to` as cubic curves (endpoint form
// as in the usual notation, radii enlarged when too small to reach).
void addArc(Path& path, Point from, double rx, double ry, double rotationDegrees, bool largeArc,
            bool sweep, Point to) {
  // A zero-length arc draws nothing, and a zero radius draws a straight line to the end.
  if (from == to) return;
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  if (rx == 0 || ry == 0) {
    path.addLineTo(to);
    return;
  }
  double phi = rotationDegrees * std::numbers::pi / 180;
  double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
  // x1 and y1 are half the chord in the ellipse's unrotated frame; the centre is found there and
  // then rotated back.
  double dx = (from.x - to.x) / 2, dy = (from.y - to.y) / 2;
  double x1 = cosPhi * dx + sinPhi * dy;
  double y1 = -sinPhi * dx + cosPhi * dy;
  double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  // lambda > 1 means the radii cannot span the chord. From (0,0) to (4,0) with radius 1, x1 = -2
  // and lambda = 4, so the radius doubles to 2 and the arc becomes a half circle.
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  double numerator = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  double denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  // max(0, ...) absorbs a slightly negative ratio that rounding leaves after the radii are
  // enlarged.
  double factor = std::sqrt(std::max(0.0, numerator / denominator));
  // Two centres fit the chord; flipping the sign when largeArc equals sweep picks the one on the
  // requested side.
  if (largeArc == sweep) factor = -factor;
  double cxp = factor * rx * y1 / ry;
  double cyp = -factor * ry * x1 / rx;
  double cx = cosPhi * cxp - sinPhi * cyp + (from.x + to.x) / 2;
  double cy = sinPhi * cxp + cosPhi * cyp + (from.y + to.y) / 2;

  auto angle = [](double ux, double uy, double vx, double vy) {
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  double start = angle(1, 0, (x1 - cxp) / rx, (y1 - cyp) / ry);
  double delta = angle((x1 - cxp) / rx, (y1 - cyp) / ry, (-x1 - cxp) / rx, (-y1 - cyp) / ry);
  // delta is forced into the sweep's direction: positive for sweep, negative otherwise.
  if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
  if (sweep && delta < 0) delta += 2 * std::numbers::pi;

  // The 1e-9 keeps an exact half circle (delta = pi) at 2 segments instead of 3 when rounding
  // lands just above 2.
  int segments = static_cast<int>(std::ceil(std::fabs(delta) / (std::numbers::pi / 2) - 1e-9));
  segments = std::max(segments, 1);
  double step = delta / segments;
  // k = 4/3 tan(step/4) sets the handle length; for a quarter turn it is about 0.552 of the
  // radius.
  double k = 4.0 / 3.0 * std::tan(step / 4);
  // Maps a point of the unrotated ellipse around the origin to the path.
  auto place = [&](double px, double py) {
    return Point{cosPhi * px - sinPhi * py + cx, sinPhi * px + cosPhi * py + cy};
  };
  for (int i = 0; i < segments; ++i) {
    double t1 = start + i * step, t2 = t1 + step;
    // The control points are the ends moved along their tangents.
    Point c1 =
        place(rx * std::cos(t1) - k * rx * std::sin(t1), ry * std::sin(t1) + k * ry * std::cos(t1));
    Point c2 =
        place(rx * std::cos(t2) + k * rx * std::sin(t2), ry * std::sin(t2) - k * ry * std::cos(t2));
    // The last segment ends exactly at `to`, so rounding leaves no gap before the next command.
    Point end = i == segments - 1 ? to : place(rx * std::cos(t2), ry * std::sin(t2));
    path.addCurveTo(end, c1, c2);
  }
}

}  // namespace

std::optional<Path> parsePathData(std::string_view data) {
  PathDataReader reader(data);
  Path path;
  Point current{}, subpathStart{}, lastControl{};
  char previous = 0;
  bool started = false;

  while (!reader.atEnd()) {
    auto letter = reader.command();
    if (!letter) return std::nullopt;
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(*letter)));
    bool relative = *letter != upper;
    // The first command must be a move; text with no command at all fails the check after the
    // loop.
    if (!started && upper != 'M') return std::nullopt;
    started = true;

    if (upper == 'Z') {
      path.closeSubpath();
      // Setting previous to 'Z' stops a following S or T from reflecting an earlier control point.
      current = subpathStart;
      previous = 'Z';
      continue;
    }

    bool first = true;
    do {
      // Each group is relative to the current point as it stands before that group: "m 1 1 2 2"
      // moves to (1,1), then draws a line to (3,3).
      Point base = relative ? current : Point{};
      auto read = [&]() -> std::optional<Point> {
        auto x = reader.number();
        if (!x) return std::nullopt;
        auto y = reader.number();
        if (!y) return std::nullopt;
        return Point{base.x + *x, base.y + *y};
      };
      switch (upper) {
        case 'M': {
          auto p = read();
          if (!p) return std::nullopt;
          if (first) {
            path.moveTo(*p);
            subpathStart = *p;
          } else {
            path.addLineTo(*p);  // further pairs after a move are lines
          }
          current = *p;
          break;
        }
        case 'L': {
          auto p = read();
          if (!p) return std::nullopt;
          path.addLineTo(*p);
          current = *p;
          break;
        }
        case 'H': {
          auto x = reader.number();
          if (!x) return std::nullopt;
          current = {relative ? current.x + *x : *x, current.y};
          path.addLineTo(current);
          break;
        }
        case 'V': {
          auto y = reader.number();
          if (!y) return std::nullopt;
          current = {current.x, relative ? current.y + *y : *y};
          path.addLineTo(current);
          break;
        }
        case 'C':
        case 'S': {
          Point c1;
          if (upper == 'C') {
            auto p = read();
            if (!p) return std::nullopt;
            c1 = *p;
          } else {
            // The control is reflected through the current point only right after C or S;
            // otherwise the first control is the current point itself.
            bool follows = previous == 'C' || previous == 'S';
            c1 = follows ? Point{2 * current.x - lastControl.x, 2 * current.y - lastControl.y}
                         : current;
          }
          auto c2 = read();
          if (!c2) return std::nullopt;
          auto end = read();
          if (!end) return std::nullopt;
          path.addCurveTo(*end, c1, *c2);
          lastControl = *c2;
          current = *end;
          break;
        }
        case 'Q':
        case 'T': {
          Point control;
          if (upper == 'Q') {
            auto p = read();
            if (!p) return std::nullopt;
            control = *p;
          } else {
            // As with S: the reflection happens only right after Q or T, and the control is
            // otherwise the current point.
            bool follows = previous == 'Q' || previous == 'T';
            control = follows ? Point{2 * current.x - lastControl.x, 2 * current.y - lastControl.y}
                              : current;
          }
          auto end = read();
          if (!end) return std::nullopt;
          path.addQuadCurveTo(*end, control);
          lastControl = control;
          current = *end;
          break;
        }
        case 'A': {
          auto rx = reader.number();
          if (!rx) return std::nullopt;
          auto ry = reader.number();
          if (!ry) return std::nullopt;
          auto rotation = reader.number();
          if (!rotation) return std::nullopt;
          auto largeArc = reader.flag();
          if (!largeArc) return std::nullopt;
          auto sweep = reader.flag();
          if (!sweep) return std::nullopt;
          auto end = read();
          if (!end) return std::nullopt;
          addArc(path, current, *rx, *ry, *rotation, *largeArc, *sweep, *end);
          current = *end;
          break;
        }
        default:
          return std::nullopt;
      }
      previous = upper;
      first = false;
    } while (reader.nextIsNumber());
  }
  if (!started) return std::nullopt;
  return path;
}

}  // namespace tz

/*
 * Converts between path elements, PathCommand values and a JSON form, and walks a Path as commands
 * to collect points, closed subpaths or straight segments. Every walk goes through forEachCommand,
 * which turns each element into a command with fromElement. Builders go the other way through add,
 * making one Path call per command.
 */
#include "utils/graphics/path_command.h"

#include "foundation/raw_value_table.h"
#include "utils/graphics/line.h"

namespace tz {
namespace {

// Maps each case to its JSON name; baseName and baseFromName read it in both directions.
constexpr std::pair<PathCommand::Base, std::string_view> kBases[] = {
    {PathCommand::Base::move, "move"},           {PathCommand::Base::line, "line"},
    {PathCommand::Base::quadCurve, "quadCurve"}, {PathCommand::Base::curve, "curve"},
    {PathCommand::Base::close, "close"},
};

template <typename BasicJson>
void writeJson(BasicJson& json, const PathCommand& command) {
  // Templated so that plain and ordered JSON share one writer; "points" is set before "base", so
  // an ordered object keeps that key order.
  json = BasicJson::object();
  BasicJson points = BasicJson::array();
  for (const Point& p : command.points()) points.push_back(BasicJson::array({p.x, p.y}));
  json["points"] = std::move(points);
  json["base"] = baseName(command.base);
}

Point pointFromJson(const nlohmann::json& json) {
  // Exactly two numbers; anything else throws rather than being padded or cut.
  if (!json.is_array() || json.size() != 2 || !json[0].is_number() || !json[1].is_number()) {
    throwJsonDecodingError("a point is coded as an array of x and y");
  }
  return {json[0].get<double>(), json[1].get<double>()};
}

}  // namespace

PathCommand PathCommand::fromElement(const PathElement& e) {
  switch (e.type) {
    case PathElement::Type::moveToPoint:
      return move(e.points[0]);
    case PathElement::Type::addLineToPoint:
      return line(e.points[0]);
    case PathElement::Type::addQuadCurveToPoint:
      return quadCurve(e.points[0], e.points[1]);
    case PathElement::Type::addCurveToPoint:
      return curve(e.points[0], e.points[1], e.points[2]);
    case PathElement::Type::closeSubpath:
      return close();
  }
  // Reached only for a type value outside the listed cases.
  return close();
}

std::vector<Point> PathCommand::points() const {
  switch (base) {
    case Base::move:
    case Base::line:
      return {to};
    case Base::quadCurve:
      return {cp, to};
    case Base::curve:
      return {cp1, cp2, to};
    case Base::close:
      return {};
  }
  return {};
}

std::optional<Point> PathCommand::point() const {
  if (base == Base::close) return std::nullopt;
  return to;
}

bool operator==(const PathCommand& a, const PathCommand& b) {
  // Compares only the case's own points, so leftover fields, such as cp on a line, never affect
  // equality.
  return a.base == b.base && a.points() == b.points();
}

std::string baseName(PathCommand::Base base) { return std::string(rawValueIn(kBases, base)); }

std::optional<PathCommand::Base> baseFromName(const std::string& name) {
  return caseIn(kBases, name);
}

void to_json(nlohmann::json& json, const PathCommand& command) { writeJson(json, command); }
void to_json(nlohmann::ordered_json& json, const PathCommand& command) { writeJson(json, command); }

void from_json(const nlohmann::json& json, PathCommand& command) {
  if (!json.is_object()) throwJsonDecodingError("a path command is coded as an object");
  const auto baseIt = json.find("base");
  if (baseIt == json.end() || !baseIt->is_string()) {
    throwJsonDecodingError("missing key \"base\"");
  }
  // The base is checked before the points, so a bad base is reported even when "points" is also
  // missing.
  const auto base = baseFromName(baseIt->get<std::string>());
  if (!base) throwJsonDecodingError("unknown path command \"" + baseIt->get<std::string>() + "\"");
  const auto pointsIt = json.find("points");
  if (pointsIt == json.end() || !pointsIt->is_array()) {
    throwJsonDecodingError("missing key \"points\"");
  }
  std::vector<Point> points;
  for (const auto& p : *pointsIt) points.push_back(pointFromJson(p));
  // Reading past the decoded points throws through unwrap; points beyond what the case needs are
  // never read.
  auto at = [&](std::size_t i) {
    return unwrap(i < points.size() ? std::optional<Point>(points[i]) : std::nullopt);
  };
  switch (*base) {
    case PathCommand::Base::move:
      command = PathCommand::move(at(0));
      break;
    case PathCommand::Base::line:
      command = PathCommand::line(at(0));
      break;
    case PathCommand::Base::quadCurve: {
      // The points are read into locals so they are fetched in index order, since C++ leaves
      // argument evaluation order unspecified.
      const Point cp = at(0);
      command = PathCommand::quadCurve(cp, at(1));
      break;
    }
    case PathCommand::Base::curve: {
      const Point cp1 = at(0);
      const Point cp2 = at(1);
      command = PathCommand::curve(cp1, cp2, at(2));
      break;
    }
    case PathCommand::Base::close:
      command = PathCommand::close();
      break;
  }
}

void forEachCommand(const Path& path, const std::function<void(const PathCommand&)>& body) {
  for (const PathElement& e : path.elements()) body(PathCommand::fromElement(e));
}

std::vector<PathCommand> commands(const Path& path) {
  std::vector<PathCommand> out;
  forEachCommand(path, [&](const PathCommand& c) { out.push_back(c); });
  return out;
}

std::vector<Point> points(const Path& path) {
  std::vector<Point> out;
  forEachCommand(path, [&](const PathCommand& c) {
    for (const Point& p : c.points()) out.push_back(p);
  });
  return out;
}

// Commands before the first move are dropped. A second move before a close discards the open
// subpath, a trailing unclosed one is never returned, and a close with nothing open is ignored.
// Example: move, line, move, line, close yields one subpath made of the second move and line.
std::vector<std::vector<PathCommand>> subpaths(const Path& path) {
  std::vector<std::vector<PathCommand>> result;
  std::optional<std::vector<PathCommand>> current;
  forEachCommand(path, [&](const PathCommand& c) {
    switch (c.base) {
      case PathCommand::Base::move:
        current = std::vector<PathCommand>{c};
        break;
      case PathCommand::Base::line:
      case PathCommand::Base::quadCurve:
      case PathCommand::Base::curve:
        if (current) current->push_back(c);
        break;
      case PathCommand::Base::close:
        if (current) {
          result.push_back(std::move(*current));
          current.reset();
        }
        break;
    }
  });
  return result;
}

void add(Path& path, const PathCommand& c) {
  switch (c.base) {
    case PathCommand::Base::move:
      path.moveTo(c.to);
      break;
    case PathCommand::Base::line:
      path.addLineTo(c.to);
      break;
    case PathCommand::Base::quadCurve:
      // Passes the end point before the control point, the reverse of PathCommand::quadCurve's
      // argument order.
      path.addQuadCurveTo(c.to, c.cp);
      break;
    case PathCommand::Base::curve:
      path.addCurveTo(c.to, c.cp1, c.cp2);
      break;
    case PathCommand::Base::close:
      path.closeSubpath();
      break;
  }
}

Path pathFromCommands(const std::vector<PathCommand>& list) {
  Path path;
  for (const PathCommand& c : list) add(path, c);
  return path;
}

// With no points, the result holds only the close, and only when it is asked for.
Path polygon(const std::vector<Point>& pts, bool closed) {
  Path path;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    if (i == 0) {
      path.moveTo(pts[i]);
    } else {
      path.addLineTo(pts[i]);
    }
  }
  if (closed) path.closeSubpath();
  return path;
}

// Only lines and closes produce segments; curves move the current point without adding one, and
// lines before any move are skipped. A close adds a segment from the current point back to the
// last move's point. Example: move (0, 0), line (1, 0), close gives (0, 0)–(1, 0) and (1, 0)–(0,
// 0).
std::vector<LineSegment> lineSegments(const std::vector<PathCommand>& list) {
  std::vector<LineSegment> out;
  std::optional<Point> current;
  std::optional<Point> start;
  for (const PathCommand& c : list) {
    switch (c.base) {
      case PathCommand::Base::move:
        start = c.to;
        current = c.to;
        break;
      case PathCommand::Base::line:
        if (current) {
          out.push_back({*current, c.to});
          current = c.to;
        }
        break;
      case PathCommand::Base::quadCurve:
      case PathCommand::Base::curve:
        current = c.to;
        break;
      case PathCommand::Base::close:
        if (current && start) out.push_back({*current, *start});
        break;
    }
  }
  return out;
}

std::vector<LineSegment> lineSegments(const Path& path) { return lineSegments(commands(path)); }

Path applying(const Path& path, const AffineTransform& transform) {
  return path.applying(transform);
}

Path translated(const Path& path, double dx, double dy) {
  return path.applying(AffineTransform::translation(dx, dy));
}

// The same factor is applied on both axes.
Path scaled(const Path& path, double factor) {
  return path.applying(AffineTransform::scale(factor, factor));
}

}  // namespace tz

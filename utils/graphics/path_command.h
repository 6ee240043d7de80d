#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/json.h"
#include "graphics/path.h"
#include "utils/core/optional_helpers.h"

namespace tz {

// One element of a path as a value.
struct PathCommand {
  enum class Base { move, line, quadCurve, curve, close };

  Base base = Base::close;
  Point to;   // move, line, quadCurve, curve
  Point cp;   // quadCurve
  Point cp1;  // curve
  Point cp2;  // curve

  static PathCommand move(Point to) { return {Base::move, to, {}, {}, {}}; }
  static PathCommand line(Point to) { return {Base::line, to, {}, {}, {}}; }
  static PathCommand quadCurve(Point cp, Point to) { return {Base::quadCurve, to, cp, {}, {}}; }
  static PathCommand curve(Point cp1, Point cp2, Point to) {
    return {Base::curve, to, {}, cp1, cp2};
  }
  static PathCommand close() { return {}; }

  // The command for a path element.
  static PathCommand fromElement(const PathElement& element);

  // The case's points: to; cp, to; cp1, cp2, to; none for close.
  std::vector<Point> points() const;
  // The end point; nothing for close.
  std::optional<Point> point() const;

  friend bool operator==(const PathCommand& a, const PathCommand& b);
};

// The name of a case in the JSON form ("move", "line", "quadCurve", "curve",
// "close"), and back.
std::string baseName(PathCommand::Base base);
std::optional<PathCommand::Base> baseFromName(const std::string& name);

// JSON form {"points": [[x, y], ...], "base": "<case>"} ("points" first in an
// ordered json). Decoding: an unknown or missing "base" or missing "points"
// throws the JSON decoding error; too few points throw
// OptionalTypeError::unexpectedNil; extra points are ignored.
void to_json(nlohmann::json& json, const PathCommand& command);
void to_json(nlohmann::ordered_json& json, const PathCommand& command);
void from_json(const nlohmann::json& json, PathCommand& command);

// Paths walked and built as commands.
void forEachCommand(const Path& path, const std::function<void(const PathCommand&)>& body);
std::vector<PathCommand> commands(const Path& path);
// The points of all elements in order, control points included.
std::vector<Point> points(const Path& path);
// The closed subpaths, each as its commands without the close.
std::vector<std::vector<PathCommand>> subpaths(const Path& path);
Path pathFromCommands(const std::vector<PathCommand>& commands);
void add(Path& path, const PathCommand& command);
// A move to the first point, lines to the rest, and a close when asked.
Path polygon(const std::vector<Point>& points, bool closed);

struct LineSegment;
std::vector<LineSegment> lineSegments(const Path& path);
std::vector<LineSegment> lineSegments(const std::vector<PathCommand>& commands);

// Transformed copies.
Path applying(const Path& path, const AffineTransform& transform);
Path translated(const Path& path, double dx, double dy);
Path scaled(const Path& path, double factor);

}  // namespace tz

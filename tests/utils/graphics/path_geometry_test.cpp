/*
 * Tests path geometry: building paths and their command lists, JSON coding of commands, splitting
 * into closed subpaths and line segments, transformed copies, polygonizing curves into line
 * samples, polygon area and centroid with their error reports, and the Line and LineSegment types.
 * Paths are compared through commands(), which turns a Path into PathCommand values, and
 * pathFromCommands rebuilds the same Path. Area and centroid work on the polygonized outline, and
 * degenerate input is reported to the error tracker instead of thrown.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "utils/core/optional_helpers.h"
#include "utils/core/recording_error_tracker.h"
#include "utils/graphics/line.h"
#include "utils/graphics/path_command.h"
#include "utils/graphics/path_polygonizer.h"

namespace tz {
namespace {

using Base = PathCommand::Base;

// The corners listed this way give a signed area of +100, and reversing them gives −100. The area
// tests rely on both directions.
Path square(bool clockwise) {
  std::vector<Point> corners = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  if (!clockwise) std::reverse(corners.begin(), corners.end());
  return polygon(corners, true);
}

TEST(PathCommandTest, CommandsPointsAndRebuilding) {
  Path path;
  path.moveTo({0, 0});
  path.addLineTo({1, 0});
  // Path's curve methods take the end point first and the control points after. The commands store
  // the controls first and the end last, which is also the order points() lists them in.
  path.addQuadCurveTo({2, 2}, {2, 0});
  path.addCurveTo({0, 3}, {1, 4}, {0, 4});
  path.closeSubpath();
  const std::vector<PathCommand> expected = {
      PathCommand::move({0, 0}), PathCommand::line({1, 0}), PathCommand::quadCurve({2, 0}, {2, 2}),
      PathCommand::curve({1, 4}, {0, 4}, {0, 3}), PathCommand::close()};
  EXPECT_EQ(commands(path), expected);
  EXPECT_EQ(points(path),
            (std::vector<Point>{{0, 0}, {1, 0}, {2, 0}, {2, 2}, {1, 4}, {0, 4}, {0, 3}}));
  EXPECT_EQ(pathFromCommands(expected), path);
  // point() is the command's end point, and close has none.
  EXPECT_EQ(expected[2].point(), (Point{2, 2}));
  EXPECT_EQ(expected[4].point(), std::nullopt);
  // Closing an empty corner list still produces no elements.
  EXPECT_EQ(polygon({}, true).elements().size(), 0u);  // a close with nothing to close
  // An open polygon gets a move and one line per further corner, with no close.
  EXPECT_EQ(commands(polygon({{1, 1}, {2, 2}}, false)).size(), 2u);
}

TEST(PathCommandTest, JsonFormWritesPointsFirst) {
  nlohmann::ordered_json ordered = PathCommand::quadCurve({1, 2}, {3, 4});
  // The ordered JSON writes points before base, and each command round-trips through plain JSON.
  EXPECT_EQ(ordered.dump(), R"({"points":[[1.0,2.0],[3.0,4.0]],"base":"quadCurve"})");
  const std::vector<PathCommand> all = {
      PathCommand::move({1, 2}), PathCommand::line({3, 4}), PathCommand::quadCurve({5, 6}, {7, 8}),
      PathCommand::curve({1, 1}, {2, 2}, {3, 3}), PathCommand::close()};
  for (const PathCommand& c : all) {
    const nlohmann::json json = c;
    EXPECT_EQ(json.get<PathCommand>(), c) << json.dump();
  }
}

TEST(PathCommandTest, JsonDecodingFailures) {
  struct Case {
    const char* json;
    bool unexpectedNil;  // else the JSON decoding error
  };
  // Too few points for the base raise OptionalTypeError. An unknown base, a missing key, or a
  // point without two numbers raise a different Error.
  const Case cases[] = {
      {R"({"base":"quadCurve","points":[[1,2]]})", true},
      {R"({"base":"curve","points":[[1,2],[3,4]]})", true},
      {R"({"base":"move","points":[]})", true},
      {R"({"base":"arc","points":[[1,2]]})", false},
      {R"({"points":[[1,2]]})", false},
      {R"({"base":"line"})", false},
      {R"({"base":"line","points":[[1]]})", false},
  };
  for (const Case& c : cases) {
    const auto json = nlohmann::json::parse(c.json);
    if (c.unexpectedNil) {
      EXPECT_THROW(json.get<PathCommand>(), OptionalTypeError) << c.json;
    } else {
      try {
        json.get<PathCommand>();
        ADD_FAILURE() << c.json;
      } catch (const OptionalTypeError&) {
        ADD_FAILURE() << "wrong error for " << c.json;
      } catch (const Error&) {
      }
    }
  }
  // Surplus points are ignored: close keeps none and line keeps only the first.
  const auto close = nlohmann::json::parse(R"({"base":"close","points":[[1,2],[3,4]]})");
  EXPECT_EQ(close.get<PathCommand>(), PathCommand::close());
  const auto extra = nlohmann::json::parse(R"({"base":"line","points":[[1,2],[3,4]]})");
  EXPECT_EQ(extra.get<PathCommand>(), PathCommand::line({1, 2}));
}

TEST(PathCommandTest, ClosedSubpaths) {
  Path open;
  open.moveTo({0, 0});
  open.addLineTo({1, 0});
  open.addLineTo({1, 1});
  // The only subpath is never closed, so nothing is returned.
  EXPECT_TRUE(subpaths(open).empty());
  Path mixed;
  mixed.moveTo({0, 0});
  mixed.addLineTo({1, 0});
  mixed.closeSubpath();
  mixed.moveTo({5, 5});
  mixed.addLineTo({6, 5});
  // Only the closed subpath is kept, without its close command, and the open one after it is
  // dropped.
  const auto result = subpaths(mixed);
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0],
            (std::vector<PathCommand>{PathCommand::move({0, 0}), PathCommand::line({1, 0})}));
}

TEST(PathCommandTest, LineSegmentsOfCommands) {
  const std::vector<PathCommand> list = {
      PathCommand::line({9, 9}),  // no current point: ignored
      PathCommand::move({0, 0}),
      PathCommand::line({2, 0}),
      PathCommand::quadCurve({3, 1}, {2, 2}),  // moves without a segment
      PathCommand::line({0, 2}),
      PathCommand::close(),
      PathCommand::line({5, 5}),  // continues from where the close left it
  };
  // The curve moves the current point to {2, 2} without adding a segment. Close then adds the edge
  // back to the subpath's start {0, 0}.
  const std::vector<LineSegment> expected = {
      {{0, 0}, {2, 0}}, {{2, 2}, {0, 2}}, {{0, 2}, {0, 0}}, {{0, 2}, {5, 5}}};
  EXPECT_EQ(lineSegments(list), expected);
  // The polygon's closing edge counts, giving all four sides.
  EXPECT_EQ(lineSegments(square(true)).size(), 4u);
}

TEST(PathCommandTest, TransformedCopies) {
  const Path base = square(true);
  EXPECT_EQ(translated(base, 5, -5).boundingBox(), (Rect{5, -5, 10, 10}));
  EXPECT_EQ(scaled(base, 3).boundingBox(), (Rect{0, 0, 30, 30}));
  // Mirroring in x moves the square to x from −10 to 0.
  EXPECT_EQ(applying(base, AffineTransform::scale(-1, 1)).boundingBox(), (Rect{-10, 0, 10, 10}));
}

TEST(PathPolygonizerTest, CurvesBecomeLinesToTheirSamples) {
  Path path;
  path.moveTo({0, 0});
  path.addQuadCurveTo({4, 0}, {2, 4});
  // The curve ends at {4, 0} with control {2, 4}. Low accuracy takes 3 steps, sampling at t = 0,
  // 1/3, 2/3 and 1, which gives a move plus four lines.
  const auto result = commands(polygonized(path, PathPolygonizer::Accuracy::low()));
  ASSERT_EQ(result.size(), 5u);
  EXPECT_EQ(result[0], PathCommand::move({0, 0}));
  EXPECT_EQ(result[1], PathCommand::line({0, 0}));  // the first sample is the start
  const Point mid = *result[2].point();             // t = 1/3
  EXPECT_NEAR(mid.x, 4.0 / 3, 1e-12);
  // At t = 1/3 on this quadratic, x is 2t(1 − t)·2 + t²·4 = 4/3, and y is 2t(1 − t) times the
  // control's 4.
  EXPECT_NEAR(mid.y, 2 * (1.0 / 3) * (2.0 / 3) * 4, 1e-12);
  EXPECT_EQ(result[4], PathCommand::line({4, 0}));

  Path cubic;
  cubic.moveTo({0, 0});
  cubic.addCurveTo({3, 0}, {1, 1}, {2, 1});
  // 20 steps give 21 samples after the move.
  EXPECT_EQ(commands(polygonized(cubic, PathPolygonizer::Accuracy::high())).size(), 22u);
}

TEST(PathPolygonizerTest, CurvesWithoutAStartAreDroppedAndStepCountsHaveAFloor) {
  // Built from commands, a curve after a close has no start.
  Path path;
  path.moveTo({0, 0});
  path.addLineTo({1, 0});
  path.closeSubpath();
  path.addQuadCurveTo({5, 5}, {3, 3});
  // Only the move, line and close remain, because the curve is dropped.
  EXPECT_EQ(commands(polygonized(path)).size(), 3u);
  struct Case {
    PathPolygonizer::Accuracy accuracy;
    int steps;
  };
  // Custom counts below 1 are raised to 1.
  const Case cases[] = {
      {PathPolygonizer::Accuracy::low(), 3},     {PathPolygonizer::Accuracy::medium(), 10},
      {PathPolygonizer::Accuracy::high(), 20},   {PathPolygonizer::Accuracy::custom(7), 7},
      {PathPolygonizer::Accuracy::custom(0), 1}, {PathPolygonizer::Accuracy::custom(-4), 1}};
  for (const Case& c : cases) EXPECT_EQ(c.accuracy.stepCount(), c.steps);
  Path curve;
  curve.moveTo({0, 0});
  curve.addQuadCurveTo({2, 0}, {1, 1});
  // One step samples only t = 0 and t = 1, so the curve becomes a line to its start followed by a
  // line to its end.
  const auto zero = commands(polygonized(curve, PathPolygonizer::Accuracy::custom(0)));
  EXPECT_EQ(zero, (std::vector<PathCommand>{PathCommand::move({0, 0}), PathCommand::line({0, 0}),
                                            PathCommand::line({2, 0})}));
}

TEST(PathAreaTest, SquareAreaAndCentroidInBothDirections) {
  ScopedRecordingTracker tracker;
  EXPECT_DOUBLE_EQ(signedArea(square(true)), 100);
  EXPECT_DOUBLE_EQ(signedArea(square(false)), -100);
  EXPECT_DOUBLE_EQ(area(square(false)), 100);
  EXPECT_EQ(centroid(square(true)), (Point{5, 5}));
  EXPECT_EQ(centroid(square(false)), (Point{5, 5}));
  // A circle's outline polygonized finely comes close to pi r^2.
  const Path circle = Path::ellipse({0, 0, 20, 20});
  // The ellipse in a 20 × 20 box is a circle of radius 10 centred at {10, 10}.
  EXPECT_NEAR(area(circle, PathPolygonizer::Accuracy::high()), M_PI * 100, 1.0);
  const Point c = centroid(circle, PathPolygonizer::Accuracy::high());
  EXPECT_NEAR(c.x, 10, 1e-6);
  EXPECT_NEAR(c.y, 10, 1e-6);
  EXPECT_TRUE(tracker.errors().empty());
}

TEST(PathAreaTest, DegenerateAreasAreReported) {
  ScopedRecordingTracker tracker;
  // An empty path has area 0 with no report. Asking for its centroid, however, records an
  // invalid-area error and returns the origin.
  EXPECT_EQ(area(Path()), 0);
  EXPECT_TRUE(tracker.errors().empty());
  EXPECT_EQ(centroid(Path()), (Point{0, 0}));
  EXPECT_EQ(tracker.domains(), std::vector<std::string>{"[Assertion]: Invalid Path Area"});
  tracker.clear();
  // A NaN coordinate makes the signed area NaN and records a NaN error. The centroid then records
  // both errors, in that order.
  const Path nanPath = polygon({{0, 0}, {std::nan(""), 1}, {1, 1}}, true);
  EXPECT_TRUE(std::isnan(signedArea(nanPath)));
  EXPECT_EQ(tracker.domains(), std::vector<std::string>{"[Assertion]: Nan Path Area"});
  tracker.clear();
  EXPECT_EQ(centroid(nanPath), (Point{0, 0}));
  EXPECT_EQ(tracker.domains(), (std::vector<std::string>{"[Assertion]: Nan Path Area",
                                                         "[Assertion]: Invalid Path Area"}));
  tracker.clear();
  // Products that overflow give an infinite sum, which passes.
  EXPECT_EQ(signedArea(polygon({{1e308, 0}, {0, 1e308}, {-1e308, 0}}, true)),
            std::numeric_limits<double>::infinity());
  EXPECT_TRUE(tracker.errors().empty());
}

TEST(LineTest, ConstructionAndQueries) {
  // sloped takes the slope and then the intercept, so y = 2x + 1 passes through {2, 5}.
  EXPECT_EQ(Line::through({1, 0}, {1, 5}), Line::vertical(1));
  EXPECT_EQ(Line::through({0, 0}, {2, 2}), Line::sloped(1, 0));
  const Line flat = Line::through({0, 3}, {5, 3});
  EXPECT_TRUE(flat.isHorizontal());
  EXPECT_FALSE(Line::vertical(2).isHorizontal());
  // A horizontal line meets y = 3 at every x, and a vertical line meets x = 2 at every y, so both
  // queries give nullopt.
  EXPECT_EQ(flat.pointAtY(3), std::nullopt);
  EXPECT_EQ(Line::sloped(2, 1).pointAtY(5), (Point{2, 5}));
  EXPECT_EQ(Line::sloped(2, 1).pointAtX(2), (Point{2, 5}));
  EXPECT_EQ(Line::vertical(2).pointAtX(2), std::nullopt);
  EXPECT_EQ(Line::vertical(2).pointAtY(7), (Point{2, 7}));
  EXPECT_TRUE(Line::sloped(2, 1).contains({2, 5}));
  // contains has no tolerance, so a point 0.001 off the line is outside.
  EXPECT_FALSE(Line::sloped(2, 1).contains({2, 5.001}));
  EXPECT_TRUE(Line::vertical(2).isParallel(Line::vertical(9), 0));
  // Slopes 1 and 1.05 differ by less than the tolerance 0.1, while slopes 1 and 1.1 do not. A
  // vertical line and a sloped line are never parallel, whatever the tolerance.
  EXPECT_TRUE(Line::sloped(1, 0).isParallel(Line::sloped(1.05, 3), 0.1));
  EXPECT_FALSE(Line::sloped(1, 0).isParallel(Line::sloped(1.1, 3), 0.1));
  EXPECT_FALSE(Line::sloped(1, 0).isParallel(Line::vertical(1), 10));
  // Intercepts of 0 and −0 give the same hash.
  EXPECT_EQ(std::hash<Line>()(Line::sloped(1, 0)), std::hash<Line>()(Line::sloped(1, -0.0)));
}

TEST(LineTest, Intersections) {
  struct Case {
    Line a, b;
    std::optional<Point> expected;
  };
  // Each pair either crosses at one point or is parallel, in which case the result is nullopt. The
  // vertical case works in both orders.
  const Case cases[] = {
      {Line::vertical(2), Line::sloped(1, 1), Point{2, 3}},
      {Line::sloped(1, 1), Line::vertical(2), Point{2, 3}},
      {Line::sloped(1, 0), Line::sloped(-1, 4), Point{2, 2}},
      {Line::sloped(1, 0), Line::sloped(1, 4), std::nullopt},
      {Line::vertical(1), Line::vertical(2), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(c.a.intersection(c.b), c.expected);
}

TEST(LineSegmentTest, LengthDistanceContainmentAndIntersection) {
  const LineSegment s{{0, 0}, {4, 0}};
  EXPECT_EQ(s.length(), 4);
  // The distance is perpendicular only when the foot falls within the segment. Otherwise it is the
  // distance to the nearer end.
  EXPECT_EQ(s.distance({2, 3}), 3);
  EXPECT_EQ(s.distance({7, 4}), 5);   // beyond b: to b
  EXPECT_EQ(s.distance({-3, 4}), 5);  // before a: to a
  // A segment with equal ends measures the distance to that single point.
  EXPECT_EQ((LineSegment{{1, 1}, {1, 1}}).distance({4, 5}), 5);
  // Both ends count as contained.
  EXPECT_TRUE(s.contains({0, 0}));
  EXPECT_TRUE(s.contains({4, 0}));
  EXPECT_FALSE(s.contains({5, 0}));
  EXPECT_TRUE((LineSegment{{1, 0}, {1, 3}}).contains({1, 2}));
  struct Case {
    LineSegment p, q;
    std::optional<Point> expected;
  };
  // In the last case the lines cross at {2, 2}, beyond p's end at {1, 1}, so there is no
  // intersection.
  const Case cases[] = {
      {{{0, 0}, {2, 2}}, {{0, 2}, {2, 0}}, Point{1, 1}},
      {{{0, 0}, {1, 1}}, {{2, 2}, {3, 3}}, std::nullopt},  // collinear, apart
      {{{0, 0}, {4, 4}}, {{2, -5}, {2, 5}}, Point{2, 2}},  // q vertical
      {{{2, -5}, {2, 5}}, {{0, 0}, {4, 4}}, Point{2, 2}},  // p vertical
      {{{1, 0}, {1, 5}}, {{2, 0}, {2, 5}}, std::nullopt},  // both vertical
      {{{0, 0}, {1, 1}}, {{0, 4}, {4, 0}}, std::nullopt},  // lines cross past p's end
  };
  for (const Case& c : cases) EXPECT_EQ(c.p.intersection(c.q), c.expected);
}

}  // namespace
}  // namespace tz

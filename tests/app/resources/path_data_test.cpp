/*
 * Checks parsePathData, which turns SVG-style path text into a list of PathElement moves, lines,
 * cubic and quadratic curves, and closes. The tests cover absolute and relative commands, implicit
 * repeats after a move, smooth reflections, arcs turned into cubic curves, and rejection of
 * malformed text. The element helper builds the expected values the results are compared against.
 */
#include "app/resources/path_data.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tz {
namespace {

using Type = PathElement::Type;

// Fills the points in order, so unused slots keep their default values. The expectations are
// compared including those slots.
PathElement element(Type type, std::initializer_list<Point> points) {
  PathElement e;
  e.type = type;
  std::size_t i = 0;
  for (Point p : points) e.points[i++] = p;
  return e;
}

TEST(PathDataTest, AbsoluteAndRelativeCommands) {
  struct Case {
    const char* data;
    std::vector<PathElement> expected;
  };
  // Relative coordinates add to the current point, so "m1,2 l3,4 h5 v-6" gives (1,2), (4,6), (9,6)
  // and (9,0). S reflects the previous control point (3,4) about (5,6), giving (7,8). T reflects
  // (5,10) about (10,0), giving (15,-10).
  const Case cases[] = {
      {"M 1 2 L 3 4 Z",
       {element(Type::moveToPoint, {{1, 2}}), element(Type::addLineToPoint, {{3, 4}}),
        element(Type::closeSubpath, {})}},
      {"m1,2 l3,4 h5 v-6",
       {element(Type::moveToPoint, {{1, 2}}), element(Type::addLineToPoint, {{4, 6}}),
        element(Type::addLineToPoint, {{9, 6}}), element(Type::addLineToPoint, {{9, 0}})}},
      {"M0 0 H10 V10",
       {element(Type::moveToPoint, {{0, 0}}), element(Type::addLineToPoint, {{10, 0}}),
        element(Type::addLineToPoint, {{10, 10}})}},
      // Further pairs after a move are lines.
      {"M 0 0 5 5 10 0",
       {element(Type::moveToPoint, {{0, 0}}), element(Type::addLineToPoint, {{5, 5}}),
        element(Type::addLineToPoint, {{10, 0}})}},
      {"M0 0 C 1 2 3 4 5 6 S 9 10 11 12",
       {element(Type::moveToPoint, {{0, 0}}),
        element(Type::addCurveToPoint, {{1, 2}, {3, 4}, {5, 6}}),
        element(Type::addCurveToPoint, {{7, 8}, {9, 10}, {11, 12}})}},
      {"M0 0 Q 5 10 10 0 T 20 0",
       {element(Type::moveToPoint, {{0, 0}}),
        element(Type::addQuadCurveToPoint, {{5, 10}, {10, 0}}),
        element(Type::addQuadCurveToPoint, {{15, -10}, {20, 0}})}},
      {"M 2 2 l 1 1 z m 1 1 l 1 0",  // a move after close starts from the subpath's start
       {element(Type::moveToPoint, {{2, 2}}), element(Type::addLineToPoint, {{3, 3}}),
        element(Type::closeSubpath, {}), element(Type::moveToPoint, {{3, 3}}),
        element(Type::addLineToPoint, {{4, 3}})}},
      {"M-1.5-2.5L.5.5",
       {element(Type::moveToPoint, {{-1.5, -2.5}}), element(Type::addLineToPoint, {{0.5, 0.5}})}},
  };
  for (const auto& c : cases) {
    auto path = parsePathData(c.data);
    // ASSERT stops before elements() is read from an empty result.
    ASSERT_TRUE(path.has_value()) << c.data;
    EXPECT_EQ(path->elements(), c.expected) << c.data;
  }
}

// The half circle runs from (0,10) to (20,10) around (10,10), and the quarter continues to
// (10,20). Together they span 0 to 20 on both axes.
TEST(PathDataTest, ArcsBecomeCurvesEndingAtTheEndPoint) {
  // A half circle of radius 10 above the x axis, then a quarter below.
  auto path = parsePathData("M 0 10 A 10 10 0 0 1 20 10 A 10 10 0 0 1 10 20");
  ASSERT_TRUE(path.has_value());
  const auto& elements = path->elements();
  // At least the move plus three curves, since the arcs are split into several cubic segments.
  ASSERT_GE(elements.size(), 4u);
  for (std::size_t i = 1; i < elements.size(); ++i) {
    EXPECT_EQ(elements[i].type, Type::addCurveToPoint);
  }
  // The third point of a cubic is its end point, and it must land exactly on the arc's end.
  EXPECT_EQ(elements.back().points[2], (Point{10, 20}));
  Rect bounds = path->pathBoundingBox();
  // The tolerance allows for the cubic curves only approximating the circle.
  EXPECT_NEAR(bounds.origin.x, 0, 0.05);
  EXPECT_NEAR(bounds.origin.y, 0, 0.05);
  EXPECT_NEAR(bounds.size.width, 20, 0.05);
  EXPECT_NEAR(bounds.size.height, 20, 0.05);

  // Radii too small to reach are enlarged; zero radii draw a line.
  auto small = parsePathData("M 0 0 A 1 1 0 0 0 10 0");
  ASSERT_TRUE(small.has_value());
  EXPECT_NEAR(small->pathBoundingBox().size.height, 5, 0.05);
  auto flat = parsePathData("M 0 0 A 0 5 0 0 0 10 0");
  ASSERT_TRUE(flat.has_value());
  EXPECT_EQ(flat->elements().back(), element(Type::addLineToPoint, {{10, 0}}));
  // Flags may be written without separators.
  EXPECT_TRUE(parsePathData("M0 0a5 5 0 1110 0").has_value());
}

TEST(PathDataTest, RejectsMalformedData) {
  // The cases are: nothing, no leading move, missing coordinates, an unknown command, non-numbers,
  // a flag of 2, a short curve, an overflowing number and a bare close.
  for (const char* data : {"", "   ", "L 1 1", "M 1", "M 1 2 L", "M 1 2 X 3 4", "M a b",
                           "M 1 2 A 1 1 0 2 0 3 3", "M 1 2 C 1 2 3 4", "M 1e999 0", "Z"}) {
    EXPECT_FALSE(parsePathData(data).has_value()) << data;
  }
}

}  // namespace
}  // namespace tz

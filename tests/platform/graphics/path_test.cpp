/*
 * Checks that Path records its elements and points in order, ignores drawing calls made before any
 * moveTo, and reports two bounding boxes: one including control points and a tight one following
 * the curve itself. Shape constructors and transforms return new paths, leaving the source
 * untouched.
 */
#include "graphics/path.h"

#include <gtest/gtest.h>

namespace tz {
namespace {

using Type = PathElement::Type;

TEST(PathTest, RecordsElementsWithPointsInOrder) {
  Path path;
  path.moveTo({0, 0});
  path.addLineTo({10, 0});
  path.addQuadCurveTo({10, 10}, {15, 5});
  path.addCurveTo({0, 10}, {8, 12}, {2, 12});
  path.closeSubpath();
  const auto& e = path.elements();
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(e[0].type, Type::moveToPoint);
  EXPECT_EQ(e[2].type, Type::addQuadCurveToPoint);
  // Called with the end point first, yet stored with the control point before it.
  EXPECT_EQ(e[2].points[0], (Point{15, 5}));  // control first
  EXPECT_EQ(e[2].points[1], (Point{10, 10}));
  // For a cubic curve, the first argument is the end point and is stored last.
  EXPECT_EQ(e[3].points[2], (Point{0, 10}));
  EXPECT_EQ(e[4].pointCount(), 0);
  EXPECT_EQ(path.currentPoint(), (Point{0, 0}));  // close returns to the start
}

TEST(PathTest, DrawingWithoutCurrentPointIsIgnored) {
  Path path;
  path.addLineTo({1, 1});
  path.addQuadCurveTo({1, 1}, {2, 2});
  path.addCurveTo({1, 1}, {2, 2}, {3, 3});
  path.closeSubpath();
  EXPECT_TRUE(path.isEmpty());
  // With no elements, the bounding box is the null rect, not a zero-sized rect at the origin.
  EXPECT_TRUE(path.boundingBox().isNull());
}

TEST(PathTest, BoundingBoxesWithAndWithoutControlPoints) {
  Path path;
  path.moveTo({0, 0});
  path.addQuadCurveTo({10, 0}, {5, 10});
  EXPECT_EQ(path.boundingBox(), Rect(0, 0, 10, 10));
  const Rect tight = path.pathBoundingBox();
  EXPECT_NEAR(tight.maxY(), 5, 1e-9);  // the curve reaches half way to its control
  EXPECT_NEAR(tight.width(), 10, 1e-9);
}

TEST(PathTest, ShapesAndTransformedCopies) {
  const Path square = Path::rect({1, 2, 3, 4});
  EXPECT_EQ(square.elements().size(), 5u);
  EXPECT_EQ(square.boundingBox(), Rect(1, 2, 3, 4));
  const Path moved = square.translated(10, 20);
  EXPECT_EQ(moved.boundingBox(), Rect(11, 22, 3, 4));
  EXPECT_EQ(square.boundingBox(), Rect(1, 2, 3, 4));  // the original is unchanged
  const Path scaled = square.applying(AffineTransform::scale(2, -1));
  // x from 1..4 doubles to 2..8, width 6; y from 2..6 flips to -6..-2, height 4.
  EXPECT_EQ(scaled.boundingBox(), Rect(2, -6, 6, 4));
  const Rect circle = Path::ellipse({0, 0, 20, 10}).pathBoundingBox();
  EXPECT_NEAR(circle.width(), 20, 1e-9);
  EXPECT_NEAR(circle.height(), 10, 1e-9);
  // A radius of 100 is cut to 5, half of the 10-point side.
  const Rect rounded = Path::roundedRect({0, 0, 20, 10}, 100).pathBoundingBox();
  EXPECT_NEAR(rounded.width(), 20, 1e-9);  // the radius is limited to half the short side
  EXPECT_NEAR(rounded.height(), 10, 1e-9);
}

}  // namespace
}  // namespace tz

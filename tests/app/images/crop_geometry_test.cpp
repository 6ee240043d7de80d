/*
 * Checks the crop-box geometry helpers and two small view helpers. vertexNear picks the corner
 * within a radius of a touch. clamped keeps a point inside bounds without reporting errors, even
 * when the bounds are inverted. resizedByVertex drags one corner while keeping the opposite one
 * fixed and a minimum size. TargetAction calls its closure on each invoke, and dynamicColor
 * chooses by interface style.
 */
#include "app/images/crop_geometry.h"

#include <gtest/gtest.h>

#include "app/images/dynamic_color.h"
#include "app/images/target_action.h"
#include "utils/core/recording_error_tracker.h"

namespace tz {
namespace {

TEST(CropGeometryTest, VertexNearTestsCornersInOrder) {
  const Rect r(0, 0, 100, 50);
  struct Case {
    Point point;
    double radius;
    std::optional<RectVertex> expected;
  };
  // (3,4) is exactly 5 from the origin, so a radius of 5 includes it and 4.9 misses. A radius of 0
  // still hits a point on the corner itself, and (0,55) is 5 below the bottom-left corner.
  const Case cases[] = {
      {{3, 4}, 5, RectVertex::topLeft},
      {{98, 1}, 5, RectVertex::topRight},
      {{100, 50}, 0, RectVertex::bottomRight},
      {{0, 55}, 5, RectVertex::bottomLeft},
      {{50, 25}, 5, std::nullopt},
      {{3, 4}, 4.9, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(vertexNear(r, c.point, c.radius), c.expected);
  // A rect smaller than twice the radius: top-left wins.
  EXPECT_EQ(vertexNear(Rect(0, 0, 4, 4), {2, 2}, 10), RectVertex::topLeft);
  // allRectVertices lists bottomRight at index 2.
  EXPECT_EQ(allRectVertices[2], RectVertex::bottomRight);
}

TEST(CropGeometryTest, ClampedPointNeverReportsAndPinsToTheMinimum) {
  // The tracker records any error reported while it is alive; the empty check at the end shows
  // that even inverted bounds are not reported.
  ScopedRecordingTracker tracker;
  EXPECT_EQ(clamped(Point{5, 5}, 0, 0, 10, 10), (Point{5, 5}));
  EXPECT_EQ(clamped(Point{-5, 15}, 0, 0, 10, 10), (Point{0, 10}));
  // With maxX 10 below minX 20, the minimum wins on both sides: 50 and -50 both become 20.
  EXPECT_EQ(clamped(Point{50, 50}, 20, 0, 10, 10), (Point{20, 10}));  // maxX below minX
  EXPECT_EQ(clamped(Point{-50, 5}, 20, 0, 10, 10), (Point{20, 5}));
  EXPECT_TRUE(tracker.errors().empty());
}

TEST(CropGeometryTest, ResizingByAVertexKeepsTheOppositeCorner) {
  const Rect r(0, 0, 100, 100);
  struct Case {
    RectVertex vertex;
    Point translation;
    Rect expected;
  };
  // The last two arguments act as a minimum size of 80 x 80. Dragging topLeft by (50,50) would
  // leave 50 x 50, so the size is held at 80 and the origin moves to 20 to keep the bottom-right
  // at 100. Growing is not limited: topLeft by (-10,-20) gives 110 x 120.
  const Case cases[] = {
      {RectVertex::topLeft, {50, 50}, {20, 20, 80, 80}},
      {RectVertex::topLeft, {-10, -20}, {-10, -20, 110, 120}},
      {RectVertex::topRight, {10, 10}, {0, 10, 110, 90}},
      {RectVertex::topRight, {-50, 50}, {0, 20, 80, 80}},
      {RectVertex::bottomRight, {-50, 0}, {0, 0, 80, 100}},
      {RectVertex::bottomRight, {5, 7}, {0, 0, 105, 107}},
      {RectVertex::bottomLeft, {10, 10}, {10, 0, 90, 110}},
      {RectVertex::bottomLeft, {50, -50}, {20, 0, 80, 80}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resizedByVertex(r, c.vertex, c.translation, 80, 80), c.expected)
        << static_cast<int>(c.vertex);
  }
}

// dynamicColor takes the dark colour first and the light second; an unspecified style resolves as
// light.
TEST(ViewHelpersTest, TargetActionAndDynamicColour) {
  int calls = 0;
  const TargetAction target([&] { ++calls; });
  target.invoke();
  target.invoke();
  EXPECT_EQ(calls, 2);
  const Color colour = dynamicColor(Color::black(), Color::white());
  EXPECT_EQ(colour.resolved(UserInterfaceStyle::dark), Color::black());
  EXPECT_EQ(colour.resolved(UserInterfaceStyle::light), Color::white());
  EXPECT_EQ(colour.resolved(UserInterfaceStyle::unspecified), Color::white());
}

}  // namespace
}  // namespace tz

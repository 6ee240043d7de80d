/*
 * Tests renderVectorPicture, which draws a VectorPicture of layered paths fitted into a given size
 * at a given scale, filling primary paints with one colour and secondary paints with an optional
 * second one. The first test uses a disc with a knockout square: with no second colour the square
 * is erased to clear, and with one it is painted in that colour. The second test checks a
 * fixed-colour stroke, a half-opaque layer and a blurred layer. It also checks that an empty size,
 * a zero scale or an empty picture gives no image.
 */
#include "render/vector_picture.h"

#include <gtest/gtest.h>

#include "render_fixture.h"

namespace tz::testing {
namespace {

const Color kRed = Color(1, 0, 0);
const Color kBlue = Color(0, 0, 1);
const Color kClear = Color(0, 0, 0, 0);

// A 24-point disc with a square knocked out of its middle.
VectorPicture discWithHole() {
  VectorPicture picture;
  picture.size = {24, 24};
  VectorLayer disc;
  disc.path = Path::ellipse({0, 0, 24, 24});
  disc.fill = {VectorPaint::Kind::primary, {}};
  VectorLayer hole;
  hole.path = Path::rect({8, 8, 8, 8});
  hole.fill = {VectorPaint::Kind::secondary, {}};
  hole.knockout = true;
  picture.layers = {disc, hole};
  return picture;
}

TEST_F(RenderTest, VectorPictureKnockoutErasesInOneColourAndPaintsWithTwo) {
  struct Case {
    std::optional<Color> secondary;
    Color middle;
  };
  // Each case pairs the optional second colour with the colour expected in the square: no second
  // colour leaves a clear hole, blue paints it blue.
  for (const Case& c : {Case{std::nullopt, kClear}, Case{kBlue, kBlue}}) {
    // Fitted into a wide room: centred, with clear sides.
    const auto image = renderVectorPicture(discWithHole(), {48, 24}, 2, kRed, c.secondary);
    ASSERT_TRUE(image);
    // The 48 x 24-point room at scale 2 gives 96 x 48 pixels; the 24-point picture is centred in
    // it, 12 points in from each side.
    EXPECT_EQ(image->pixelWidth(), 96);
    EXPECT_EQ(image->pixelHeight(), 48);
    // Probes are in points: the square spans 8..16 of the picture, which is 20..28 in the room, so
    // (24, 12) is its middle.
    EXPECT_TRUE(colorNear(colorAt(*image, 24, 12), c.middle));
    // (16, 12) is picture point (4, 12): 8 from the disc's centre, inside its radius of 12 and
    // left of the square.
    EXPECT_TRUE(colorNear(colorAt(*image, 16, 12), kRed));  // the ring
    EXPECT_EQ(colorAt(*image, 5, 12).alpha(), 0);           // left of the picture
    // (13, 1) is picture point (1, 1), about 15.6 from the centre (12, 12), beyond the radius.
    EXPECT_EQ(colorAt(*image, 13, 1).alpha(), 0);           // outside the disc
  }
}

TEST_F(RenderTest, VectorPictureStrokesFixedColoursOpacityAndBlur) {
  VectorPicture picture;
  picture.size = {10, 10};
  VectorLayer line;
  line.path.moveTo({0, 5});
  line.path.addLineTo({10, 5});
  line.stroke = {VectorPaint::Kind::fixed, Color(0, 1, 0)};
  line.lineWidth = 2;
  VectorLayer veil;
  veil.path = Path::rect({0, 0, 10, 3});
  veil.fill = {VectorPaint::Kind::primary, {}};
  veil.opacity = 0.5;
  picture.layers = {line, veil};
  auto image = renderVectorPicture(picture, {10, 10}, 4, kRed);
  ASSERT_TRUE(image);
  // The 2-point line along y = 5 covers 4..6, so (5, 5) is on it in its own fixed green rather
  // than the primary red.
  EXPECT_TRUE(colorNear(colorAt(*image, 5, 5), Color(0, 1, 0)));
  // The veil covers y 0..3 in the primary red at opacity 0.5, which gives red at half alpha.
  EXPECT_TRUE(colorNear(colorAt(*image, 5, 1), Color(1, 0, 0, 0.5)));
  EXPECT_EQ(colorAt(*image, 5, 8).alpha(), 0);

  // A blurred layer spreads beyond its edge and is fainter at it.
  picture.layers = {line};
  picture.layers[0].blur = 2;
  image = renderVectorPicture(picture, {10, 10}, 4, kRed);
  ASSERT_TRUE(image);
  // The line's edge is at y = 6; at 6.8 only the blur can put ink.
  EXPECT_GT(colorAt(*image, 5, 6.8).alpha(), 0.05);
  // Blur spreads the line's ink outwards, so its centre is no longer fully opaque.
  EXPECT_LT(colorAt(*image, 5, 5).alpha(), 0.9);

  EXPECT_FALSE(renderVectorPicture(picture, {0, 10}, 2, kRed));
  EXPECT_FALSE(renderVectorPicture(picture, {10, 10}, 0, kRed));
  EXPECT_FALSE(renderVectorPicture(VectorPicture{}, {10, 10}, 1, kRed));
}

}  // namespace
}  // namespace tz::testing

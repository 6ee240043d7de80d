/*
 * Tests SquareCrop, which keeps a square cut of a photo in photo points and maps it onto an
 * on-screen square. The tests cover the starting square, how move and zoomBy keep the photo
 * covering the screen square within the zoom limits, the zoom anchor under a pointer, how
 * pixelRect rounds to whole pixels, and how croppedToSquare follows the upright orientation.
 * rect() is in photo points, photoFrame(square) gives the whole photo's frame on screen, and
 * pixelRect(scale) gives whole pixels.
 */
#include "app/pickers/square_crop.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/image.h"

namespace tz {
namespace {

// A tolerance of 1e-9 because the rect comes out of divisions between screen and photo scales.
void expectRectNear(const Rect& actual, const Rect& expected) {
  EXPECT_NEAR(actual.minX(), expected.minX(), 1e-9);
  EXPECT_NEAR(actual.minY(), expected.minY(), 1e-9);
  EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
  EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

TEST(SquareCropTest, StartsAsTheCentredSquareOfTheShortSide) {
  struct Case {
    Size photo;
    Rect rect;
  };
  // The side is the short side, centred on the long one: 400 by 300 gives side 300 at x (400 -
  // 300) / 2 = 50. A zero-width photo yields an empty square centred on its height, at y 150.
  const Case cases[] = {
      {{400, 300}, {50, 0, 300, 300}},
      {{300, 400}, {0, 50, 300, 300}},
      {{200, 200}, {0, 0, 200, 200}},
      {{0, 300}, {0, 150, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.photo.width << " x " << c.photo.height);
    const SquareCrop crop(c.photo);
    EXPECT_EQ(crop.rect(), c.rect);
    EXPECT_DOUBLE_EQ(crop.zoom(), 1);
  }
}

TEST(SquareCropTest, PhotoAlwaysCoversTheSquareWithinTheZoomLimits) {
  const Rect square{0, 100, 390, 390};
  struct Step {
    enum { move, zoom } kind;
    Point value;  // a move's delta; a zoom's factor in x, anchor (square's corner) in y
  };
  // Moves of thousands of points and zoom factors from 0.001 to 1e9 push past every limit to force
  // clamping. A zoom step's y indexes the corners array to pick its anchor.
  const Step steps[] = {
      {Step::move, {500, 0}},   {Step::move, {0, -900}}, {Step::zoom, {100, 0}},
      {Step::move, {-4000, 0}}, {Step::move, {0, 4000}}, {Step::zoom, {0.5, 1}},
      {Step::zoom, {0.001, 0}}, {Step::move, {-1, -1}},  {Step::zoom, {1.7, 2}},
      {Step::move, {20, -35}},  {Step::zoom, {1e9, 3}},  {Step::move, {1e6, 1e6}},
  };
  const Point corners[] = {{square.minX(), square.minY()},
                           {square.maxX(), square.minY()},
                           {square.maxX(), square.maxY()},
                           {square.minX(), square.maxY()}};
  // Covers landscape, portrait and a tiny 1 by 3 photo.
  for (const Size photo : {Size{400, 300}, Size{300, 400}, Size{1, 3}}) {
    SquareCrop crop(photo);
    for (const Step& step : steps) {
      if (step.kind == Step::move) {
        crop.move(step.value, square);
      } else {
        crop.zoomBy(step.value.x, corners[static_cast<int>(step.value.y)], square);
      }
      SCOPED_TRACE(testing::Message() << photo.width << " x " << photo.height << " after step to "
                                      << crop.rect().minX() << ", " << crop.rect().minY());
      // After every step the photo on screen must cover all four edges of the square, the zoom
      // must stay between 1 and kMaxZoom, and the crop must stay square.
      const Rect shown = crop.photoFrame(square);
      EXPECT_LE(shown.minX(), square.minX() + 1e-9);
      EXPECT_LE(shown.minY(), square.minY() + 1e-9);
      EXPECT_GE(shown.maxX(), square.maxX() - 1e-9);
      EXPECT_GE(shown.maxY(), square.maxY() - 1e-9);
      EXPECT_GE(crop.zoom(), 1 - 1e-12);
      EXPECT_LE(crop.zoom(), SquareCrop::kMaxZoom + 1e-12);
      EXPECT_DOUBLE_EQ(crop.rect().width(), crop.rect().height());
    }
  }
  SquareCrop crop({400, 300});
  // A factor of 100 clamps to kMaxZoom, and 0.01 afterwards clamps back to 1, so both limits clamp
  // rather than refuse.
  crop.zoomBy(100, {195, 295}, square);
  EXPECT_DOUBLE_EQ(crop.zoom(), SquareCrop::kMaxZoom);
  crop.zoomBy(0.01, {195, 295}, square);
  EXPECT_DOUBLE_EQ(crop.zoom(), 1);
}

TEST(SquareCropTest, ZoomKeepsThePhotoStillUnderThePointer) {
  const Rect square{10, 20, 300, 300};
  SquareCrop crop({600, 400});  // 400 photo points across 300 screen points
  crop.move({-30, 0}, square);  // the crop moves 40 photo points right
  // The start x is (600 - 400) / 2 = 100, and the 40-point shift gives 140.
  expectRectNear(crop.rect(), {140, 0, 400, 400});
  const Point pointer{85, 245};  // a quarter across, three quarters down
  const Rect before = crop.photoFrame(square);
  const Point underPointer{(pointer.x - before.minX()) / before.width(),
                           (pointer.y - before.minY()) / before.height()};
  crop.zoomBy(2, pointer, square);
  // Zoom 2 halves the side to 200. The photo point under the pointer, 140 + 0.25 * 400 = 240
  // across and 0.75 * 400 = 300 down, stays put: 240 - 0.25 * 200 = 190 and 300 - 0.75 * 200 =
  // 150.
  expectRectNear(crop.rect(), {190, 150, 200, 200});
  const Rect after = crop.photoFrame(square);
  EXPECT_NEAR((pointer.x - after.minX()) / after.width(), underPointer.x, 1e-12);
  EXPECT_NEAR((pointer.y - after.minY()) / after.height(), underPointer.y, 1e-12);
}

TEST(SquareCropTest, PixelRectIsAWholeSquareInsideThePhoto) {
  // Zoom 3 about the centre of a 600 square leaves side 100 centred on (200, 150), so its corner
  // is (150, 100).
  SquareCrop zoomed({400, 300});
  zoomed.zoomBy(3, {300, 300}, {0, 0, 600, 600});
  SquareCrop corner({7, 5});
  // The 7 by 5 crop starts at x 1. A huge move in a 10-point square clamps it to the far edge, at
  // x 2 and y 0.
  corner.move({-100, -100}, {0, 0, 10, 10});
  const struct {
    SquareCrop crop;
    double scale;
    Rect pixels;
  } cases[] = {
      {SquareCrop({400, 300}), 1, {50, 0, 300, 300}},
      {SquareCrop({400, 300}), 2, {100, 0, 600, 600}},
      {SquareCrop({401, 300}), 1, {51, 0, 300, 300}},  // 50.5 rounds away from zero
      {zoomed, 1, {150, 100, 100, 100}},
      {zoomed, 2.5, {375, 250, 250, 250}},
      {corner, 1, {2, 0, 5, 5}},
      {SquareCrop({0.2, 0.2}), 1, Rect::zero()},  // not a whole pixel
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.crop.photoSize().width << " at " << c.scale);
    EXPECT_EQ(c.crop.pixelRect(c.scale), c.pixels);
  }
}

// Stored sideways, shown upright: the cut follows what is shown.
TEST(SquareCropTest, CutFollowsTheUprightPhoto) {
  // In BGRA, blue is y * 6 and red is x * 8, both within a byte for 30 by 40, so every position
  // has a distinct colour and a cut taken from the wrong place cannot match.
  auto bitmap = Bitmap::make(30, 40);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 30; ++x) {
      bitmap->setPixel(
          x, y, {static_cast<std::uint8_t>(y * 6), 0, static_cast<std::uint8_t>(x * 8), 0xFF});
    }
  }
  for (const auto orientation : {ImageOrientation::up, ImageOrientation::right,
                                 ImageOrientation::left, ImageOrientation::downMirrored}) {
    SCOPED_TRACE(static_cast<int>(orientation));
    const Image photo(std::shared_ptr<const Bitmap>(bitmap), 1, orientation);
    const Image upright = photo.normalized();
    SquareCrop crop(photo.size());
    // Zoom 2 anchored at the screen square's top-left corner halves the side and keeps that corner
    // fixed. For the up orientation the crop goes from side 30 at (0, 5) to side 15 at the same
    // corner.
    crop.zoomBy(2, {0, 0}, {0, 0, 100, 100});
    const Rect pixels = crop.pixelRect(1);
    // The cut, made upright, must equal the upright photo pixel for pixel, offset by pixelRect's
    // origin.
    const Image cut = croppedToSquare(photo, crop).normalized();
    ASSERT_EQ(cut.size(), (Size{pixels.width(), pixels.height()}));
    for (int y = 0; y < cut.pixelHeight(); ++y) {
      for (int x = 0; x < cut.pixelWidth(); ++x) {
        ASSERT_EQ(cut.bitmap()->pixel(x, y),
                  upright.bitmap()->pixel(static_cast<int>(pixels.minX()) + x,
                                          static_cast<int>(pixels.minY()) + y))
            << x << ", " << y;
      }
    }
  }
}

}  // namespace
}  // namespace tz

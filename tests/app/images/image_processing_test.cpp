#include "app/images/image_processing.h"

#include <gtest/gtest.h>

#include <memory>

namespace tz {
namespace {

const ImageOrientation kAllOrientations[] = {
    ImageOrientation::up,           ImageOrientation::down,         ImageOrientation::left,
    ImageOrientation::right,        ImageOrientation::upMirrored,   ImageOrientation::downMirrored,
    ImageOrientation::leftMirrored, ImageOrientation::rightMirrored};

// A bitmap whose every pixel has its own colour: red = x, green = y.
std::shared_ptr<Bitmap> coordinateBitmap(int width, int height) {
  auto bitmap = Bitmap::make(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bitmap->setPixel(x, y, {0, static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x), 255});
    }
  }
  return bitmap;
}

TEST(ImageCroppingTest, CroppingFollowsWhatIsShownInEveryOrientation) {
  const auto bitmap = coordinateBitmap(6, 4);
  // Displayed pixel rects of a scale-2 image, in points.
  const Rect rects[] = {{0, 0, 0.5, 0.5}, {0.5, 0, 1, 0.5}, {0, 0.5, 1.5, 1}, {1, 1, 0.5, 0.5}};
  for (ImageOrientation orientation : kAllOrientations) {
    const Image image(bitmap, 2, orientation);
    const Image upright = image.normalized();
    for (const Rect& rect : rects) {
      const Image part = cropped(image, rect);
      ASSERT_NE(part.bitmap(), image.bitmap());
      EXPECT_EQ(part.orientation(), orientation);
      EXPECT_EQ(part.scale(), 2);
      EXPECT_EQ(part.size(), rect.size);
      // The cropped part, shown upright, is the same region of the upright image.
      const Image shown = part.normalized();
      const int x0 = static_cast<int>(rect.minX() * 2);
      const int y0 = static_cast<int>(rect.minY() * 2);
      for (int y = 0; y < shown.pixelHeight(); ++y) {
        for (int x = 0; x < shown.pixelWidth(); ++x) {
          EXPECT_EQ(shown.bitmap()->pixel(x, y), upright.bitmap()->pixel(x0 + x, y0 + y))
              << "orientation " << static_cast<int>(orientation) << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(ImageCroppingTest, NothingToCropGivesTheImageItself) {
  const Image image(coordinateBitmap(4, 4), 1, ImageOrientation::right);
  EXPECT_EQ(cropped(image, Rect(10, 10, 5, 5)), image);
  EXPECT_EQ(cropped(image, Rect(1, 1, 0, 0)), image);
  const Image empty;
  EXPECT_EQ(cropped(empty, Rect(0, 0, 1, 1)), empty);
  // Partly outside: cut to the image.
  EXPECT_EQ(cropped(image, Rect(2, 2, 10, 10)).size(), (Size{2, 2}));
}

TEST(ImageCroppingTest, AspectRatioCropsTheLargestCentredRect) {
  struct Case {
    Size points;
    double ratio;
    Rect expected;  // in the image's points
  };
  const Case cases[] = {
      {{100, 100}, 0.5, {25, 0, 50, 100}},
      {{100, 100}, 2, {0, 25, 100, 50}},
      {{120, 60}, 1, {30, 0, 60, 60}},
      {{60, 120}, 1, {0, 30, 60, 60}},
  };
  for (const Case& c : cases) {
    const Image image(
        coordinateBitmap(static_cast<int>(c.points.width), static_cast<int>(c.points.height)));
    const Image part = croppedToAspectRatio(image, c.ratio);
    EXPECT_EQ(part.size(), c.expected.size);
    // The top-left pixel of the crop tells where it was taken.
    const PixelBGRA corner = part.bitmap()->pixel(0, 0);
    EXPECT_EQ(corner.r, c.expected.minX());
    EXPECT_EQ(corner.g, c.expected.minY());
  }
  // On a turned image the ratio is of what is shown: 60 x 120 points.
  const Image turned(coordinateBitmap(120, 60), 1, ImageOrientation::right);
  EXPECT_EQ(croppedToAspectRatio(turned, 1).size(), (Size{60, 60}));
  EXPECT_EQ(croppedToAspectRatio(turned, 0.25).size(), (Size{30, 120}));
}

TEST(ImageScalingTest, DownscalingToFitInPixels) {
  struct Case {
    int pixelWidth, pixelHeight;
    double scale;
    Size target;
    bool unchanged;
    int expectedWidth, expectedHeight;
    Size expectedPoints;
  };
  const Case cases[] = {
      {4032, 3024, 1, {1024, 1024}, false, 1024, 768, {1024, 768}},
      {800, 600, 1, {1024, 1024}, true, 800, 600, {800, 600}},
      {1024, 1024, 1, {1024, 1024}, true, 1024, 1024, {1024, 1024}},
      {2000, 3000, 2, {1024, 1024}, false, 682, 1024, {341, 512}},
      {300, 100, 1, {30, 30}, false, 30, 10, {30, 10}},
  };
  for (const Case& c : cases) {
    const Image image(Bitmap::make(c.pixelWidth, c.pixelHeight), c.scale);
    const Image fitted = downscaledToFit(image, c.target);
    EXPECT_EQ(fitted == image, c.unchanged) << c.pixelWidth;
    EXPECT_EQ(fitted.pixelWidth(), c.expectedWidth) << c.pixelWidth;
    EXPECT_EQ(fitted.pixelHeight(), c.expectedHeight) << c.pixelWidth;
    EXPECT_EQ(fitted.size(), c.expectedPoints) << c.pixelWidth;
    EXPECT_EQ(fitted.scale(), c.scale);
  }
  // A target without area leaves nothing; an image without pixels stays.
  const Image image(Bitmap::make(10, 10), 3);
  const Image nothing = downscaledToFit(image, {0, 100});
  EXPECT_FALSE(nothing.hasBitmap());
  EXPECT_EQ(nothing.scale(), 3);
  EXPECT_EQ(downscaledToFit(Image(), {10, 10}), Image());
}

TEST(ImageScalingTest, ResizingDrawsUprightAtTheSourceScale) {
  // Quadrants of 10 x 10 pixels: A B over C D as stored.
  auto bitmap = Bitmap::make(20, 20);
  const PixelBGRA a{0, 0, 255, 255}, b{0, 255, 0, 255}, c{255, 0, 0, 255}, d{255, 255, 255, 255};
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x)
      bitmap->setPixel(x, y, y < 10 ? (x < 10 ? a : b) : (x < 10 ? c : d));
  }
  const Image turned(bitmap, 2, ImageOrientation::right);  // shown as C A over D B
  const Image half = resized(turned, 0.5);
  EXPECT_EQ(half.orientation(), ImageOrientation::up);
  EXPECT_EQ(half.scale(), 2);
  EXPECT_EQ(half.size(), (Size{5, 5}));
  EXPECT_EQ(half.pixelWidth(), 10);
  EXPECT_EQ(half.bitmap()->pixel(2, 2), c);
  EXPECT_EQ(half.bitmap()->pixel(7, 2), a);
  EXPECT_EQ(half.bitmap()->pixel(2, 7), d);
  EXPECT_EQ(half.bitmap()->pixel(7, 7), b);
  // Sizes round half away from zero: 10 x 0.25 = 2.5 points -> 3 points.
  EXPECT_EQ(resized(turned, 0.25).size(), (Size{3, 3}));
  EXPECT_EQ(resized(turned, 0.25).pixelWidth(), 6);
  EXPECT_FALSE(resized(turned, 0).hasBitmap());
  EXPECT_EQ(resized(turned, std::numeric_limits<double>::infinity()), turned);
  EXPECT_EQ(resized(turned, 1e12), turned);  // too large to draw: kept as it is
}

TEST(OrientationTransformTest, MapsShownPointsOntoTheBitmap) {
  // A bitmap of 30 x 20 points: shown 20 x 30 when turned to the side.
  const auto bitmap = Bitmap::make(60, 40);
  struct Case {
    ImageOrientation orientation;
    Point shownTopLeft;  // where the shown origin lies in the bitmap
  };
  const Case cases[] = {
      {ImageOrientation::up, {0, 0}},           {ImageOrientation::down, {30, 20}},
      {ImageOrientation::left, {30, 0}},        {ImageOrientation::right, {0, 20}},
      {ImageOrientation::upMirrored, {30, 0}},  {ImageOrientation::downMirrored, {0, 20}},
      {ImageOrientation::leftMirrored, {0, 0}}, {ImageOrientation::rightMirrored, {30, 20}},
  };
  for (const Case& c : cases) {
    const Point p = orientationTransform(Image(bitmap, 2, c.orientation)).apply(Point{0, 0});
    EXPECT_NEAR(p.x, c.shownTopLeft.x, 1e-9) << static_cast<int>(c.orientation);
    EXPECT_NEAR(p.y, c.shownTopLeft.y, 1e-9) << static_cast<int>(c.orientation);
  }
}

}  // namespace
}  // namespace tz

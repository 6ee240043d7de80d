#include "utils/uikit/image_operations.h"

#include <gtest/gtest.h>

#include <functional>

#include "graphics/bitmap.h"

namespace tz {
namespace {

const PixelBGRA kRed{0, 0, 255, 255};
const PixelBGRA kGreen{0, 255, 0, 255};
const PixelBGRA kBlue{255, 0, 0, 255};

Image makeImage(int width, int height, const std::function<PixelBGRA(int x, int y)>& colour,
                double scale = 1, ImageOrientation orientation = ImageOrientation::up) {
  auto bitmap = Bitmap::make(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) bitmap->setPixel(x, y, colour(x, y));
  }
  return Image(bitmap, scale, orientation);
}

// Every pixel of the image's bitmap has the colour.
bool allPixels(const Image& image, const PixelBGRA& colour) {
  if (!image.hasBitmap()) return false;
  for (int y = 0; y < image.pixelHeight(); ++y) {
    for (int x = 0; x < image.pixelWidth(); ++x) {
      if (!(image.bitmap()->pixel(x, y) == colour)) return false;
    }
  }
  return true;
}

TEST(ImageOperationsTest, ScaledToFitEnlargesAndShrinks) {
  struct Case {
    double scale;
    double width;
    double height;
    int expectedWidth;
    int expectedHeight;
  };
  const Case cases[] = {
      {1, 200, 400, 200, 200},  // enlarges
      {1, 50, 400, 50, 50},
      {2, 200, 400, 200, 200},  // pixels, whatever the scale
      {1, 0, 400, 0, 0},        // nothing left
  };
  for (const auto& c : cases) {
    Image image = makeImage(
        100, 100, [](int, int) { return kRed; }, c.scale);
    Image fitted = scaledToFit(image, c.width, c.height);
    EXPECT_EQ(fitted.pixelWidth(), c.expectedWidth) << c.width << " at " << c.scale;
    EXPECT_EQ(fitted.pixelHeight(), c.expectedHeight) << c.width << " at " << c.scale;
    if (c.expectedWidth > 0) {
      EXPECT_EQ(fitted.scale(), c.scale);
    } else {
      EXPECT_EQ(fitted.size(), Size{});
    }
  }
  Image wide = makeImage(40, 20, [](int, int) { return kRed; });
  Image side = scaledToFit(wide, 10);
  EXPECT_EQ(side.pixelWidth(), 10);
  EXPECT_EQ(side.pixelHeight(), 5);
  // An image without pixels keeps the factor 1.
  EXPECT_EQ(scaledToFit(Image(), 10).size(), Size{});
}

TEST(ImageOperationsTest, ResizedRoundsEachSide) {
  Image image = makeImage(3, 5, [](int, int) { return kGreen; });
  Image half = resized(image, 0.5);
  EXPECT_EQ(half.pixelWidth(), 2);   // 1.5 rounds away from zero
  EXPECT_EQ(half.pixelHeight(), 3);  // 2.5 too
  EXPECT_TRUE(allPixels(half, kGreen));
}

TEST(ImageOperationsTest, CroppedFollowsTheOrientationAndScale) {
  // Stored 4 x 2: left half red, right half blue.
  auto halves = [](int x, int) { return x < 2 ? kRed : kBlue; };
  Image up = makeImage(4, 2, halves);
  Image right = cropped(up, {2, 0, 2, 2});
  EXPECT_EQ(right.pixelWidth(), 2);
  EXPECT_TRUE(allPixels(right, kBlue));

  // Shown upside down, the left half as shown is the stored right half.
  Image down = makeImage(4, 2, halves, 1, ImageOrientation::down);
  Image shownLeft = cropped(down, {0, 0, 2, 2});
  EXPECT_TRUE(allPixels(shownLeft, kBlue));
  EXPECT_EQ(shownLeft.orientation(), ImageOrientation::down);

  // Stored 2 x 4 with the top half red, shown turned left (4 x 2): the left
  // half as shown is the stored top half.
  Image left = makeImage(
      2, 4, [](int, int y) { return y < 2 ? kRed : kBlue; }, 1, ImageOrientation::left);
  ASSERT_EQ(left.size(), (Size{4, 2}));
  EXPECT_TRUE(allPixels(cropped(left, {0, 0, 2, 2}), kRed));
  EXPECT_TRUE(allPixels(cropped(left, {2, 0, 2, 2}), kBlue));

  // Turned right, the left half as shown is the stored bottom half.
  Image turnedRight = makeImage(
      2, 4, [](int, int y) { return y < 2 ? kRed : kBlue; }, 1, ImageOrientation::right);
  EXPECT_TRUE(allPixels(cropped(turnedRight, {0, 0, 2, 2}), kBlue));

  // Mirrored, the left half as shown is the stored right half; turned left
  // and mirrored, the top row as shown is the stored left column (turned
  // left alone, it is the right one). What is cut is what is shown.
  Image mirrored = makeImage(4, 2, halves, 1, ImageOrientation::upMirrored);
  EXPECT_TRUE(allPixels(cropped(mirrored, {0, 0, 2, 2}), kBlue));
  EXPECT_EQ(cropped(mirrored, {0, 0, 2, 2}).orientation(), ImageOrientation::upMirrored);
  auto leftColumnRed = [](int x, int) { return x < 1 ? kRed : kBlue; };
  Image leftMirrored = makeImage(2, 4, leftColumnRed, 1, ImageOrientation::leftMirrored);
  EXPECT_TRUE(allPixels(cropped(leftMirrored, {0, 0, 4, 1}), kRed));
  Image leftTurned = makeImage(2, 4, leftColumnRed, 1, ImageOrientation::left);
  EXPECT_TRUE(allPixels(cropped(leftTurned, {0, 0, 4, 1}), kBlue));

  // Points are multiplied by the scale.
  Image scaled = makeImage(4, 2, halves, 2);  // 2 x 1 points
  Image scaledRight = cropped(scaled, {1, 0, 1, 1});
  EXPECT_EQ(scaledRight.pixelWidth(), 2);
  EXPECT_EQ(scaledRight.scale(), 2);
  EXPECT_TRUE(allPixels(scaledRight, kBlue));

  // Nothing left: the image itself.
  EXPECT_EQ(cropped(up, {10, 10, 2, 2}), up);
  EXPECT_EQ(cropped(Image(), {0, 0, 1, 1}), Image());
}

TEST(ImageOperationsTest, CroppedToAspectRatioKeepsTheCentre) {
  // Columns: red, green, green, blue.
  Image image = makeImage(4, 2, [](int x, int) { return x == 0 ? kRed : x == 3 ? kBlue : kGreen; });
  Image square = croppedToAspectRatio(image, 1);
  EXPECT_EQ(square.pixelWidth(), 2);
  EXPECT_EQ(square.pixelHeight(), 2);
  EXPECT_TRUE(allPixels(square, kGreen));
  Image wide = croppedToAspectRatio(image, 2);
  EXPECT_EQ(wide.pixelWidth(), 4);
  EXPECT_EQ(wide.pixelHeight(), 2);
}

TEST(ImageOperationsTest, RedrawnKeepsSizeAndPixels) {
  Image image = makeImage(
      6, 4, [](int x, int) { return x < 3 ? kRed : kBlue; }, 2);
  auto copy = redrawn(image);
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(copy->size(), image.size());
  EXPECT_EQ(copy->scale(), 2);
  EXPECT_EQ(copy->bitmap()->pixel(0, 0), kRed);
  EXPECT_EQ(copy->bitmap()->pixel(5, 3), kBlue);
  EXPECT_FALSE(redrawn(Image()).has_value());
}

TEST(ImageOperationsTest, SetImageFadesOnlyWhenAnimatedWithAnImage) {
  auto view = std::make_shared<UIImageView>();
  Image image = makeImage(2, 2, [](int, int) { return kRed; });

  setImage(*view, image, false, 0.3);
  EXPECT_EQ(view->image(), image);
  EXPECT_TRUE(view->layer().transitions().empty());

  setImage(*view, std::nullopt, true, 0.3);
  EXPECT_FALSE(view->image().has_value());
  EXPECT_TRUE(view->layer().transitions().empty());

  setImage(*view, image, true, 0.3);
  EXPECT_EQ(view->image(), image);
  ASSERT_EQ(view->layer().transitions().size(), 1u);
  EXPECT_EQ(view->layer().transitions()[0].type, "fade");
  EXPECT_DOUBLE_EQ(view->layer().transitions()[0].duration, 0.3);
  EXPECT_TRUE(view->layer().transitions()[0].key.empty());
}

}  // namespace
}  // namespace tz

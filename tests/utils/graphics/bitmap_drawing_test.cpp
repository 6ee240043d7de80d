/*
 * Tests the bitmap layer: packing and hashing of pixel values, creating bitmap contexts from
 * caller or internal memory while refusing bad sizes, and drawing fills, flips, backgrounds and
 * centred text into those contexts. Each drawing test reads its result back through pixelAt, which
 * decodes the context's raw bytes, so the checks depend on the stored byte order and row layout.
 * Tests that check error reports first install a ScopedRecordingTracker and then inspect the
 * domains it recorded.
 */
#include "utils/graphics/bitmap_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unordered_set>

#include "graphics/text_measurer.h"
#include "utils/core/recording_error_tracker.h"
#include "utils/graphics/attributed_text.h"

namespace tz {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const std::string kCorrupted = "[Assertion]: Corrupted Parameters";

// Reads one pixel straight from the context's memory. Rows are bytesPerRow apart and each pixel is
// 4 bytes stored blue, green, red, alpha, so the bytes are reversed into BitmapPixel's alpha, red,
// green, blue order. Row 0 is the first row in memory.
BitmapPixel pixelAt(const BitmapContext& context, int x, int row) {
  const std::uint8_t* p = context.data() + row * context.bytesPerRow() + x * 4;
  return {p[3], p[2], p[1], p[0]};
}

TEST(BitmapPixelTest, ConstructionPackingAndHashing) {
  const std::vector<std::uint8_t> bytes = {10, 20, 30, 40};
  // With the flag true the first byte is alpha. With false, alpha comes from the last byte, so
  // {10, 20, 30, 40} becomes alpha 40 followed by 10, 20, 30. Fewer than four bytes gives nullopt.
  EXPECT_EQ(BitmapPixel::fromBytes(bytes, true), BitmapPixel(10, 20, 30, 40));
  EXPECT_EQ(BitmapPixel::fromBytes(bytes, false), BitmapPixel(40, 10, 20, 30));
  EXPECT_EQ(BitmapPixel::fromBytes({1, 2, 3}, true), std::nullopt);
  // Gray bytes follow the same flag rule for alpha and gray, and the gray value fills red, green
  // and blue.
  EXPECT_EQ(BitmapPixel::fromGrayBytes({200, 7}, true), BitmapPixel(200, 7, 7, 7));
  EXPECT_EQ(BitmapPixel::fromGrayBytes({200, 7}, false), BitmapPixel(7, 200, 200, 200));
  EXPECT_EQ(BitmapPixel::fromGrayBytes({1}, false), std::nullopt);
  EXPECT_EQ(BitmapPixel::gray(9, 255), BitmapPixel(255, 9, 9, 9));
  // The first constructor argument ends up in the lowest byte of the packed value, and fromPacked
  // reverses this exactly.
  EXPECT_EQ(BitmapPixel(0x11, 0x22, 0x33, 0x44).packed(), 0x44332211u);
  EXPECT_EQ(BitmapPixel::fromPacked(0x44332211u), BitmapPixel(0x11, 0x22, 0x33, 0x44));
  EXPECT_EQ(BitmapPixel::bitsPerPixel, 32);
  // The two equal pixels collapse into one entry, so hashing agrees with equality.
  const std::unordered_set<BitmapPixel> set = {BitmapPixel(1, 2, 3, 4), BitmapPixel(1, 2, 3, 4),
                                               BitmapPixel(4, 3, 2, 1)};
  EXPECT_EQ(set.size(), 2u);
  EXPECT_EQ(bitmapInfo, 16386u);
}

TEST(BitmapContextCreationTest, RefusedParametersReportOnceAndGiveNothing) {
  ScopedRecordingTracker tracker;
  std::vector<std::uint8_t> memory(8 * 8 * 4);
  struct Case {
    const char* name;
    std::function<std::unique_ptr<BitmapContext>()> make;
  };
  // The buffer case offers 8 × 8 × 4 = 256 bytes, while a 9 × 8 bitmap needs 288.
  const Case cases[] = {
      {"zero width", [&] { return bitmapContext(nullptr, 0, 0, 8); }},
      {"negative height", [&] { return bitmapContext(nullptr, 0, 8, -1); }},
      {"buffer too small", [&] { return bitmapContext(memory.data(), memory.size(), 9, 8); }},
      {"nan size",
       [&] {
         return bitmapContext(nullptr, 0, Size{std::nan(""), 8});
       }},
      {"infinite size",
       [&] {
         return bitmapContext(nullptr, 0, Size{8, kInf});
       }},
      {"huge size",
       [&] {
         return bitmapContext(nullptr, 0, Size{1e300, 8});
       }},
      {"width x 4 overflows",
       [&] {
         // 2147483647 pixels times 4 bytes exceeds the range of a 32-bit int.
         return bitmapContext(nullptr, 0, Size{2147483647.0, 1});
       }},
      {"below one pixel",
       [&] {
         // 0.9 truncates to a width of 0, which is refused like the zero-width case.
         return bitmapContext(nullptr, 0, Size{0.9, 8});
       }},
  };
  for (const Case& c : cases) {
    // Each case must return null and record exactly one error in the corrupted-parameters domain.
    // The tracker is cleared per case so errors from earlier cases do not count.
    tracker.clear();
    EXPECT_EQ(c.make(), nullptr) << c.name;
    EXPECT_EQ(tracker.domains(), std::vector<std::string>{kCorrupted}) << c.name;
  }
}

TEST(BitmapContextCreationTest, SizesAreTruncatedAndCallerMemoryIsUsed) {
  ScopedRecordingTracker tracker;
  std::vector<std::uint8_t> memory(3 * 2 * 4, 0);
  // Fractional sizes are truncated, so 3.99 × 2.5 becomes 3 × 2. The 24-byte buffer exactly fits 3
  // × 2 × 4 bytes, so drawing writes straight into this vector.
  auto context = bitmapContext(memory.data(), memory.size(), Size{3.99, 2.5});
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(pixelSize(*context), (Size{3, 2}));
  fill(*context, Color(0, 0, 1));
  EXPECT_EQ(memory[0], 255);  // blue first
  EXPECT_EQ(memory[3], 255);  // alpha last
  // Byte 23 is the alpha of the last pixel, so the fill reached the end of the caller's buffer.
  EXPECT_EQ(memory[23], 255);
  auto own = bitmapContext(nullptr, 0, 5, 4);
  ASSERT_NE(own, nullptr);
  // With no caller memory the context allocates its own rows, here exactly 5 pixels × 4 bytes with
  // no padding.
  EXPECT_EQ(own->bytesPerRow(), 20u);
  EXPECT_TRUE(tracker.errors().empty());
}

TEST(BitmapDrawingTest, FillsScaleAndFlip) {
  auto context = bitmapContext(nullptr, 0, 4, 4);
  // After scale(2) one unit covers 2 pixels, so the unit rect fills a 2 × 2 block. Its origin is
  // at the bottom, which is the last rows in memory, so row 3 holds red and row 1 stays
  // transparent.
  scale(*context, 2);
  EXPECT_DOUBLE_EQ(pointScale(*context, 2), 1);
  fill(*context, Rect(0, 0, 1, 1), Color(1, 0, 0));  // 2x2 pixels at the bottom left
  EXPECT_EQ(pixelAt(*context, 1, 3), BitmapPixel(255, 255, 0, 0));
  EXPECT_EQ(pixelAt(*context, 1, 1).a, 0);

  auto flipped = bitmapContext(nullptr, 0, 4, 4);
  flipForText(*flipped);
  // The flip maps y to 4 − y, so a rect with y from 0 to 1 lands in the top device row, which is
  // memory row 0. The text matrix is flipped as well.
  EXPECT_EQ(flipped->ctm(), (AffineTransform{1, 0, 0, -1, 0, 4}));
  EXPECT_EQ(flipped->textMatrix(), AffineTransform::scale(1, -1));
  fill(*flipped, Rect(0, 0, 4, 1), Color(0, 1, 0));  // now the top row
  EXPECT_EQ(pixelAt(*flipped, 0, 0), BitmapPixel(255, 0, 255, 0));
  EXPECT_EQ(pixelAt(*flipped, 0, 3).a, 0);
}

TEST(BitmapDrawingTest, BackgroundsFillTheWholeBitmap) {
  // A 4 x 2 image, red on the left half and blue on the right, filled into
  // a square: scaled by 5, it overhangs 5 pixels on each side.
  auto pixels = Bitmap::make(4, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) {
      // PixelBGRA lists blue, green, red, alpha, so x below 2 is red and the rest is blue.
      pixels->setPixel(x, y, x < 2 ? PixelBGRA{0, 0, 255, 255} : PixelBGRA{255, 0, 0, 255});
    }
  }
  const Image image{std::shared_ptr<const Bitmap>(pixels)};
  struct Case {
    BitmapBackground background;
    std::optional<BitmapPixel> left;  // nothing: left transparent
    std::optional<BitmapPixel> right;
  };
  const Case cases[] = {
      {BitmapBackground::image(image), BitmapPixel(255, 255, 0, 0), BitmapPixel(255, 0, 0, 255)},
      {BitmapBackground::color(Color(0, 1, 0)), BitmapPixel(255, 0, 255, 0),
       BitmapPixel(255, 0, 255, 0)},
      {BitmapBackground::image(std::nullopt), std::nullopt, std::nullopt},
      {BitmapBackground::color(std::nullopt), std::nullopt, std::nullopt},
      {BitmapBackground::clear(), std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh 10 × 10 context. Once the image is scaled to 20 × 10 and centred,
    // pixels at x 1 and x 8 fall inside its red and blue halves.
    auto context = bitmapContext(nullptr, 0, 10, 10);
    draw(*context, c.background);
    const BitmapPixel left = pixelAt(*context, 1, 5);
    const BitmapPixel right = pixelAt(*context, 8, 5);
    // Cases with no content must leave both sample pixels equal to a default BitmapPixel.
    EXPECT_EQ(left, c.left.value_or(BitmapPixel()));
    EXPECT_EQ(right, c.right.value_or(BitmapPixel()));
  }
}

TEST(BitmapDrawingTest, DrawCenteredPutsTheTextInTheMiddle) {
  auto context = bitmapContext(nullptr, 0, 200, 100);
  flipForText(*context);
  const auto text = makeAttributedString("Hi", Font::systemFont(30, FontWeight::bold),
                                         Color(0, 0, 0), TextAlignment::center);
  drawCentered(*context, text, Rect(0, 0, 200, 100));
  // Averages the coordinates of every pixel with alpha above 128 to find where the glyphs landed.
  // Requiring more than 30 such pixels makes sure some text was drawn.
  double sumX = 0, sumY = 0, count = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (pixelAt(*context, x, y).a > 128) {
        sumX += x;
        sumY += y;
        ++count;
      }
    }
  }
  ASSERT_GT(count, 30);
  EXPECT_NEAR(sumX / count, 100, 10);
  // Lowered by the cap height: the glyphs' middle lies below the rect's middle.
  EXPECT_GT(sumY / count, 50);
  EXPECT_LT(sumY / count, 50 + Font::systemFont(30).capHeight() + 10);
}

}  // namespace
}  // namespace tz

/*
 * Checks boxBlur, which blurs four-byte pixels in place, against referenceBlur, which sums every
 * box directly over three rounds of a horizontal then a vertical pass. The other tests check the
 * spread of a single pixel, the two edge modes, that bytes between rows are left alone, and the
 * calls that change nothing. blurred runs boxBlur on a copy whose rows are packed at width x 4
 * bytes.
 */
#include "graphics/box_blur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

namespace tz {
namespace {

using Pixels = std::vector<std::uint8_t>;

// The blur written the slow, plain way: every byte of every pass summed over
// its whole box.
Pixels referenceBlur(Pixels pixels, int width, int height, int half, BoxBlurEdges edges,
                     BoxBlurRounding rounding) {
  // half pixels on each side plus the centre: half 2 spans 5.
  const int span = 2 * half + 1;
  // Outside the picture, transparent edges read 0 and repeated edges read the nearest edge pixel,
  // so even half 5000 on 2 x 2 reads only real bytes.
  const auto read = [&](const Pixels& from, int x, int y, int c) -> int {
    if (x < 0 || x >= width || y < 0 || y >= height) {
      if (edges == BoxBlurEdges::transparent) return 0;
      x = std::clamp(x, 0, width - 1);
      y = std::clamp(y, 0, height - 1);
    }
    return from[(static_cast<std::size_t>(y) * width + x) * 4 + c];
  };
  // One pass along (dx, dy), (1, 0) for rows and (0, 1) for columns, each of the four bytes
  // averaged on its own into a new buffer, so no sum reads a byte already changed.
  const auto pass = [&](const Pixels& from, int dx, int dy) {
    Pixels to(from.size());
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        for (int c = 0; c < 4; ++c) {
          int sum = 0;
          for (int d = -half; d <= half; ++d) sum += read(from, x + d * dx, y + d * dy, c);
          // Nearest adds half the span before dividing: over a span of 3, a sum of 8 gives 3,
          // where rounding down gives 2.
          const int mean =
              rounding == BoxBlurRounding::nearest ? (sum + span / 2) / span : sum / span;
          to[(static_cast<std::size_t>(y) * width + x) * 4 + c] = static_cast<std::uint8_t>(mean);
        }
      }
    }
    return to;
  };
  // Three rounds, each a horizontal pass then a vertical one on its result.
  for (int round = 0; round < 3; ++round) pixels = pass(pass(pixels, 1, 0), 0, 1);
  return pixels;
}

// Seeded, so each case's pixels are the same on every run.
Pixels randomPixels(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  Pixels pixels(static_cast<std::size_t>(width) * height * 4);
  for (std::uint8_t& byte : pixels) byte = static_cast<std::uint8_t>(random() % 256);
  return pixels;
}

Pixels blurred(Pixels pixels, int width, int height, int half, BoxBlurEdges edges,
               BoxBlurRounding rounding = BoxBlurRounding::nearest) {
  boxBlur(pixels.data(), width, height, static_cast<std::size_t>(width) * 4, half, edges, rounding);
  return pixels;
}

TEST(BoxBlurTest, MatchesTheBoxesSummedOneByOne) {
  struct Case {
    int width, height, half;
  };
  // Boxes narrower and far wider than the picture, single rows and columns.
  const Case cases[] = {{9, 7, 1}, {16, 5, 3}, {5, 12, 2}, {6, 4, 5},   {3, 3, 20},
                        {1, 8, 2}, {8, 1, 4},  {1, 1, 3},  {4, 3, 300}, {2, 2, 5000}};
  unsigned seed = 1;
  for (const Case& c : cases) {
    for (BoxBlurEdges edges : {BoxBlurEdges::repeat, BoxBlurEdges::transparent}) {
      for (BoxBlurRounding rounding : {BoxBlurRounding::nearest, BoxBlurRounding::down}) {
        const Pixels source = randomPixels(c.width, c.height, seed++);
        EXPECT_EQ(blurred(source, c.width, c.height, c.half, edges, rounding),
                  referenceBlur(source, c.width, c.height, c.half, edges, rounding))
            << c.width << " x " << c.height << ", half width " << c.half << ", edges "
            << static_cast<int>(edges) << ", rounding " << static_cast<int>(rounding);
      }
    }
  }
}

TEST(BoxBlurTest, ASinglePixelSpreadsEvenlyAndKeepsItsTotal) {
  const int side = 41, centre = 20;
  Pixels pixels(side * side * 4, 0);
  for (int c = 0; c < 4; ++c) pixels[(centre * side + centre) * 4 + c] = 255;
  // The total is kept up to the rounding of each pixel the blur reaches.
  pixels = blurred(pixels, side, side, 1, BoxBlurEdges::transparent);
  int total = 0;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const std::uint8_t value = pixels[(y * side + x) * 4];
      total += value;
      // Mirrored across either axis through the centre, and beyond the
      // three boxes' reach nothing.
      EXPECT_EQ(value, pixels[(y * side + (side - 1 - x)) * 4]) << x << ", " << y;
      EXPECT_EQ(value, pixels[((side - 1 - y) * side + x) * 4]) << x << ", " << y;
      if (std::abs(x - centre) > 3 || std::abs(y - centre) > 3) {
        EXPECT_EQ(value, 0) << x << ", " << y;
      }
    }
  }
  EXPECT_NEAR(total, 255, 10);
  // The spread peaks at the centre, which stays brighter than its right neighbour.
  EXPECT_GT(pixels[(centre * side + centre) * 4], pixels[(centre * side + centre + 1) * 4]);
}

TEST(BoxBlurTest, EdgesRepeatOrFadeToTransparent) {
  const int width = 12, height = 10;
  const Pixels grey(width * height * 4, 200);
  // Repeated edges keep a uniform picture uniform, even under a box wider
  // than the picture.
  for (int half : {1, 3, 50, kBoxBlurMaximumHalfWidth, std::numeric_limits<int>::max()}) {
    EXPECT_EQ(blurred(grey, width, height, half, BoxBlurEdges::repeat), grey) << half;
  }
  // Transparent edges darken the border; the corner most, the middle (out
  // of the boxes' reach of the edges) not at all.
  const Pixels faded = blurred(grey, width, height, 1, BoxBlurEdges::transparent);
  // Byte 3 of each pixel; the grey sets all four alike.
  const auto at = [&](int x, int y) { return faded[(y * width + x) * 4 + 3]; };
  // Column 5 and row 4 are at least four pixels from every edge of 12 x 10, beyond the reach of
  // three boxes of half 1.
  EXPECT_EQ(at(5, 4), 200);
  EXPECT_LT(at(0, 4), 200);
  EXPECT_LT(at(5, 0), 200);
  EXPECT_LT(at(0, 0), at(0, 4));
}

TEST(BoxBlurTest, RowPaddingIsLeftAlone) {
  const int width = 7, height = 6, half = 2;
  // Each row's 28 pixel bytes are followed by 12 bytes of padding, 40 in all, filled with 0xAB
  // that must survive.
  const std::size_t rowBytes = width * 4, stride = rowBytes + 12;
  const Pixels source = randomPixels(width, height, 99);
  Pixels padded(stride * height, 0xAB);
  for (int y = 0; y < height; ++y) {
    std::copy_n(source.begin() + y * rowBytes, rowBytes, padded.begin() + y * stride);
  }
  boxBlur(padded.data(), width, height, stride, half, BoxBlurEdges::repeat);
  const Pixels expected = blurred(source, width, height, half, BoxBlurEdges::repeat);
  for (int y = 0; y < height; ++y) {
    const auto row = padded.begin() + y * stride;
    EXPECT_TRUE(std::equal(row, row + rowBytes, expected.begin() + y * rowBytes)) << y;
    EXPECT_TRUE(std::all_of(row + rowBytes, row + stride, [](std::uint8_t b) { return b == 0xAB; }))
        << y;
  }
}

TEST(BoxBlurTest, NothingHappensWithoutABoxOrRoom) {
  const int width = 5, height = 4;
  const Pixels source = randomPixels(width, height, 7);
  for (int half : {0, -3}) {
    EXPECT_EQ(blurred(source, width, height, half, BoxBlurEdges::repeat), source) << half;
  }
  Pixels pixels = source;
  // A stride of 16 is less than the 20 bytes a row of 5 pixels needs, so nothing is blurred.
  boxBlur(pixels.data(), width, height, width * 4 - 4, 2, BoxBlurEdges::repeat);
  EXPECT_EQ(pixels, source);
}

}  // namespace
}  // namespace tz

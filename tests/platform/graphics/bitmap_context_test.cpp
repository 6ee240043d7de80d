/*
 * Tests a drawing context over a buffer of four-byte pixels, stored blue, green, red, alpha, and
 * the helpers that size it. pixelCountFromDouble and bitmapByteCount turn requested sides into
 * whole counts or refuse them, and create builds a context over caller memory or its own. Every
 * drawing call is checked by reading bytes from data() through pixelAt, so each check is in memory
 * rows, whatever the context's origin. renderImage is checked as a context sized in points at a
 * scale that returns an Image.
 */
#include "graphics/bitmap_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "graphics/image_renderer.h"
#include "test_images.h"

namespace tz {
namespace {

using testing_images::bitmapOf;
using testing_images::opaque;

constexpr double kInf = std::numeric_limits<double>::infinity();

// Rows are bytesPerRow apart and each pixel is four bytes, returned in stored order, blue first. y
// counts memory rows, not drawing coordinates: in a bottom-left context drawing y 0 is the last
// memory row.
PixelBGRA pixelAt(const BitmapContext& context, int x, int y) {
  const std::uint8_t* p = context.data() + y * context.bytesPerRow() + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

// Sides truncate toward zero, 3.9 to 3 and -2.5 to -2; anything outside int, an infinity or NaN
// gives nullopt. 2147483647 is the largest int and fits, one more does not.
TEST(BitmapSizeTest, FloatingSidesBecomeWholeNumbersWithoutUndefinedBehaviour) {
  struct Case {
    double value;
    std::optional<int> expected;
  };
  const Case cases[] = {
      {3.9, 3},
      {-2.5, -2},
      {0, 0},
      {2147483647.0, 2147483647},
      {2147483648.0, std::nullopt},
      {-1e300, std::nullopt},
      {1e300, std::nullopt},
      {kInf, std::nullopt},
      {-kInf, std::nullopt},
      {std::nan(""), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(pixelCountFromDouble(c.value), c.expected) << c.value;
}

// Four bytes a pixel, so 3 x 2 pixels is 24 bytes. A zero or negative side gives an empty result,
// as does a side of 2 to the 40th.
TEST(BitmapSizeTest, ByteCountsRefuseOverflow) {
  EXPECT_EQ(bitmapByteCount(3, 2), 24u);
  EXPECT_FALSE(bitmapByteCount(0, 10));
  EXPECT_FALSE(bitmapByteCount(10, -1));
  EXPECT_FALSE(bitmapByteCount(std::numeric_limits<int>::max(), 1));  // width x 4 overflows int
  EXPECT_FALSE(bitmapByteCount(1LL << 40, 1));
}

// 10 x 10 pixels need 400 bytes: one byte short, or 11 columns needing 440, gives nullptr, as do a
// zero or negative side and a null pointer. The last call is the form that allocates, refused for
// a zero side.
TEST(BitmapContextTest, CallerMemoryMustHoldTheWholeBitmap) {
  std::vector<std::uint8_t> memory(10 * 10 * 4);
  EXPECT_NE(BitmapContext::create(memory.data(), memory.size(), 10, 10), nullptr);
  EXPECT_EQ(BitmapContext::create(memory.data(), memory.size() - 1, 10, 10), nullptr);
  EXPECT_EQ(BitmapContext::create(memory.data(), memory.size(), 11, 10), nullptr);
  EXPECT_EQ(BitmapContext::create(memory.data(), memory.size(), 0, 10), nullptr);
  EXPECT_EQ(BitmapContext::create(memory.data(), memory.size(), 10, -3), nullptr);
  EXPECT_EQ(BitmapContext::create(nullptr, memory.size(), 10, 10), nullptr);
  EXPECT_EQ(BitmapContext::create(0, 5), nullptr);
}

TEST(BitmapContextTest, FillsCallerMemoryInBgraOrderFromTheBottomLeft) {
  std::vector<std::uint8_t> memory(4 * 4 * 4, 0);
  auto context = BitmapContext::create(memory.data(), memory.size(), 4, 4);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->bytesPerRow(), 16u);
  context->setFillColor(Color(1, 0, 0));
  context->fill(Rect(0, 0, 4, 1));  // the bottom row, the last one in memory
  const std::size_t lastRow = 3 * 16;
  EXPECT_EQ(memory[lastRow + 0], 0);    // blue
  EXPECT_EQ(memory[lastRow + 1], 0);    // green
  EXPECT_EQ(memory[lastRow + 2], 255);  // red
  EXPECT_EQ(memory[lastRow + 3], 255);  // alpha
  EXPECT_EQ(memory[3], 0);              // the top row is untouched
}

// Without an origin, drawing y 0 is memory row 0. Half-alpha blue over transparent is stored
// premultiplied: blue and alpha are both 0.5 x 255, about 128.
TEST(BitmapContextTest, TopLeftOriginFillsTheTopRowAndBlendsPremultiplied) {
  auto context = BitmapContext::create(4, 4);
  context->setFillColor(Color(0, 0, 1, 0.5));
  context->fill(Rect(0, 0, 4, 1));
  const PixelBGRA p = pixelAt(*context, 2, 0);
  EXPECT_NEAR(p.b, 128, 1);
  EXPECT_NEAR(p.a, 128, 1);
  EXPECT_EQ(pixelAt(*context, 2, 3).a, 0);
}

// The translated 2 x 2 fill covers pixels 5 and 6 on each axis, so 6,6 is green and 2,2 was never
// drawn.
TEST(BitmapContextTest, TransformStateIsSavedAndRestored) {
  auto context = BitmapContext::create(10, 10);
  context->saveState();
  context->translateBy(5, 5);
  context->setFillColor(Color(0, 1, 0));
  context->fill(Rect(0, 0, 2, 2));
  context->restoreState();
  context->fill(Rect(0, 0, 1, 1));  // black again, at the origin
  EXPECT_EQ(pixelAt(*context, 6, 6), opaque(0x00FF00));
  EXPECT_EQ(pixelAt(*context, 0, 0), opaque(0x000000));
  EXPECT_EQ(pixelAt(*context, 2, 2).a, 0);
  context->restoreState();  // nothing saved: nothing happens
  EXPECT_TRUE(context->ctm().isIdentity());
}

TEST(BitmapContextTest, ClipLimitsDrawingAndClearErases) {
  auto context = BitmapContext::create(10, 10);
  context->clip(Path::rect({0, 0, 5, 10}));
  context->fill(Rect(0, 0, 10, 10));
  EXPECT_EQ(pixelAt(*context, 4, 5).a, 255);
  EXPECT_EQ(pixelAt(*context, 6, 5).a, 0);
  context->clear(Rect(0, 0, 2, 2));
  EXPECT_EQ(pixelAt(*context, 1, 1).a, 0);
}

TEST(BitmapContextTest, PathsAreFilledByRuleAndStroked) {
  // Two nested squares: the winding rule fills the hole, even-odd leaves it.
  Path nested = Path::rect({0, 0, 10, 10});
  nested.addRect({3, 3, 4, 4});
  for (bool evenOdd : {false, true}) {
    auto context = BitmapContext::create(10, 10);
    context->fill(nested, evenOdd);
    EXPECT_EQ(pixelAt(*context, 1, 1).a, 255);
    EXPECT_EQ(pixelAt(*context, 5, 5).a, evenOdd ? 0 : 255);
  }
  auto context = BitmapContext::create(10, 10);
  context->setStrokeColor(Color(0, 0, 1));
  context->setLineWidth(2);
  // A width of 2 is centred on each edge: the edge at x 1 inks columns 0 and 1, the edge at y 9
  // rows 8 and 9, and the middle stays clear.
  context->stroke(Path::rect({1, 1, 8, 8}));
  EXPECT_EQ(pixelAt(*context, 1, 5), opaque(0x0000FF));  // on the left edge
  EXPECT_EQ(pixelAt(*context, 5, 5).a, 0);               // inside
  EXPECT_EQ(pixelAt(*context, 5, 8), opaque(0x0000FF));  // on the bottom edge
}

TEST(BitmapContextTest, ImagesAreDrawnUprightWhateverTheOrigin) {
  // A B over C D, as stored and as shown.
  const Image image(bitmapOf(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00}));
  // Each source pixel covers 2 x 2; in both origins the first stored pixel, red, must land in
  // memory row 0, so the context flips the image as needed.
  for (BitmapOrigin origin : {BitmapOrigin::topLeft, BitmapOrigin::bottomLeft}) {
    auto context = BitmapContext::create(4, 4, origin);
    context->drawImage(image, Rect(0, 0, 4, 4));
    EXPECT_EQ(pixelAt(*context, 0, 0), opaque(0xFF0000)) << int(origin);
    EXPECT_EQ(pixelAt(*context, 3, 0), opaque(0x00FF00)) << int(origin);
    EXPECT_EQ(pixelAt(*context, 0, 3), opaque(0x0000FF)) << int(origin);
    EXPECT_EQ(pixelAt(*context, 3, 3), opaque(0xFFFF00)) << int(origin);
  }
  // An oriented image is drawn as shown.
  auto context = BitmapContext::create(4, 4);
  // Turned a half turn, D, the yellow pixel, shows at the top left.
  context->drawImage(image.withOrientation(ImageOrientation::down), Rect(0, 0, 4, 4));
  EXPECT_EQ(pixelAt(*context, 0, 0), opaque(0xFFFF00));
}

TEST(BitmapContextTest, TextLayoutsAreDrawnUprightWithTheirBackgrounds) {
  TextAttributes shaded;
  shaded.font = Font::systemFont(20);
  shaded.backgroundColor = Color(0, 0, 1);
  shaded.foregroundColor = Color(1, 0, 0);
  const TextLayout layout(AttributedString("MM", shaded));
  for (BitmapOrigin origin : {BitmapOrigin::topLeft, BitmapOrigin::bottomLeft}) {
    auto context = BitmapContext::create(60, 40, origin);
    // In both origins this puts the layout's top on memory row 10, which the reads below assume: a
    // bottom-left context counts y up from the bottom of its 40 rows.
    const double y = origin == BitmapOrigin::topLeft ? 10 : 30 - layout.size().height;
    context->drawTextLayout(layout, {5, y});
    // The run's background covers its line box, upright either way.
    const Rect box = layout.selectionRects(0, 2).front();
    // Above the capitals, where no glyph is drawn.
    const int topY = static_cast<int>(10 + box.minY() + 1);
    // One pixel inside the box's corner is background; column 2 lies left of the layout at x 5, so
    // no background reaches it.
    EXPECT_EQ(pixelAt(*context, static_cast<int>(5 + box.minX() + 1), topY), opaque(0x0000FF))
        << int(origin);
    EXPECT_EQ(pixelAt(*context, 2, topY).a, 0) << int(origin);
    // The glyphs in their own colour over it.
    int red = 0;
    // Counts strongly red pixels along the box's middle row; more than four shows glyphs painted
    // over the blue.
    for (int x = 5; x < 60; ++x)
      red += pixelAt(*context, x, static_cast<int>(10 + box.midY())).r > 200;
    EXPECT_GT(red, 4) << int(origin);
  }
}

// The first colour given is the dark one, so the default style draws black and dark draws white;
// the colour set before the switch is resolved again at the second fill.
TEST(BitmapContextTest, DynamicColoursFollowTheContextStyle) {
  auto context = BitmapContext::create(2, 1);
  context->setFillColor(Color::dynamic(Color(1, 1, 1), Color(0, 0, 0)));
  context->fill(Rect(0, 0, 1, 1));
  context->setUserInterfaceStyle(UserInterfaceStyle::dark);
  context->fill(Rect(1, 0, 1, 1));
  EXPECT_EQ(pixelAt(*context, 0, 0), opaque(0x000000));
  EXPECT_EQ(pixelAt(*context, 1, 0), opaque(0xFFFFFF));
}

// A NaN scale makes the transform non-finite, so neither the fill nor the image marks the context;
// on the plain context a NaN or infinite rect stops images and text alike.
TEST(BitmapContextTest, NonFiniteTransformsDrawNothing) {
  auto context = BitmapContext::create(4, 4);
  context->scaleBy(std::nan(""), 1);
  context->fill(Rect(0, 0, 4, 4));
  context->drawImage(Image(bitmapOf(1, 1, {0xFF0000})), Rect(0, 0, 4, 4));
  auto plain = BitmapContext::create(4, 4);
  plain->drawImage(Image(bitmapOf(1, 1, {0xFF0000})), Rect(0, std::nan(""), 4, 4));
  plain->drawImage(Image(bitmapOf(1, 1, {0xFF0000})), Rect(0, 0, kInf, 4));
  plain->drawText(AttributedString("x"), Rect(kInf, 0, 4, 4));
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(pixelAt(*plain, x, y).a, 0);
  }
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(pixelAt(*context, x, y).a, 0);
  }
}

TEST(BitmapContextTest, MakeImageCopiesThePixels) {
  auto context = BitmapContext::create(3, 2);
  context->fill(Rect(0, 0, 3, 2));
  // At scale 2 the 3 x 2 pixels are 1.5 x 1 points; after the clear the snapshot still holds the
  // black fill.
  const Image snapshot = context->makeImage(2);
  context->clear(Rect(0, 0, 3, 2));
  EXPECT_EQ(snapshot.size(), (Size{1.5, 1}));
  EXPECT_EQ(snapshot.bitmap()->pixel(2, 1), opaque(0));
}

TEST(ImageRendererTest, DrawsInPointsAtTheScale) {
  // 2.5 x 1 points at scale 2 is 5 x 2 pixels, and 0.5 points is one pixel column.
  const auto image = renderImage({2.5, 1}, 2, [](BitmapContext& context) {
    context.setFillColor(Color(1, 0, 0));
    context.fill(Rect(0, 0, 0.5, 1));  // the first pixel column
  });
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->scale(), 2);
  EXPECT_EQ(image->pixelWidth(), 5);
  EXPECT_EQ(image->pixelHeight(), 2);
  EXPECT_EQ(image->bitmap()->pixel(0, 1), opaque(0xFF0000));
  EXPECT_EQ(image->bitmap()->pixel(1, 1).a, 0);
  struct Case {
    Size size;
    double scale;
  };
  // Refused: a zero or negative side, a zero or NaN scale, an infinite side, sides of 1e10, and
  // 0.2 points at scale 1, under one whole pixel.
  const Case refused[] = {{{0, 10}, 1},    {{10, 10}, 0},     {{10, 10}, std::nan("")},
                          {{kInf, 10}, 1}, {{1e10, 1e10}, 1}, {{-5, 10}, 1},
                          {{0.2, 10}, 1}};
  for (const Case& c : refused) {
    EXPECT_FALSE(renderImage(c.size, c.scale, nullptr).has_value()) << c.size.width;
  }
}

TEST(BitmapContextTest, TextIsDrawnInsideItsRectInTheTextColour) {
  for (BitmapOrigin origin : {BitmapOrigin::topLeft, BitmapOrigin::bottomLeft}) {
    auto context = BitmapContext::create(120, 40, origin);
    TextAttributes attributes;
    attributes.font = Font::systemFont(20, FontWeight::bold);
    attributes.foregroundColor = Color(1, 0, 0);
    // Top-left origin: the rect is the upper half; bottom-left: the lower half.
    context->drawText(AttributedString("HHHH", attributes), Rect(0, 0, 120, 20));
    // inked counts pixels in the rect's half of the rows, outside the rest; upperInk counts opaque
    // pixels in the rect's top ten rows.
    int inked = 0, outside = 0, upperInk = 0;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 120; ++x) {
        const PixelBGRA p = pixelAt(*context, x, y);
        if (p.a == 0) continue;
        EXPECT_EQ(p.g, 0);
        ((origin == BitmapOrigin::topLeft) == (y < 20) ? inked : outside)++;
        if (p.a == 255 && y < (origin == BitmapOrigin::topLeft ? 10 : 30)) upperInk++;
      }
    }
    EXPECT_GT(inked, 50) << int(origin);
    EXPECT_EQ(outside, 0) << int(origin);
    // Capital letters ink the upper part of their line: the text is upright.
    EXPECT_GT(upperInk, 10) << int(origin);
  }
}

}  // namespace
}  // namespace tz

/*
 * Small drawing helpers around BitmapContext, plus BitmapPixel decoding from raw byte orders.
 * bitmapContext() wraps context creation, over caller memory or memory of its own, and reports a
 * failed creation through a soft assertion. The other functions set fill colours, paint
 * backgrounds, flip coordinates for text and centre measured text in a rect. They act on the
 * context passed in and change its state: fill colour, transform and text matrix.
 */
#include "utils/graphics/bitmap_drawing.h"

#include <cmath>
#include <limits>

#include "graphics/text_measurer.h"
#include "utils/core/soft_assertion.h"
#include "utils/graphics/attributed_text.h"
#include "utils/graphics/core_graphics.h"

namespace tz {

std::optional<BitmapPixel> BitmapPixel::fromBytes(const std::vector<std::uint8_t>& bytes,
                                                  bool alphaFirst) {
  if (bytes.size() < 4) return std::nullopt;
  // With alphaFirst the bytes already match the field order; otherwise the trailing alpha byte
  // moves to the front.
  if (alphaFirst) return BitmapPixel(bytes[0], bytes[1], bytes[2], bytes[3]);
  return BitmapPixel(bytes[3], bytes[0], bytes[1], bytes[2]);
}

std::optional<BitmapPixel> BitmapPixel::fromGrayBytes(const std::vector<std::uint8_t>& bytes,
                                                      bool alphaFirst) {
  if (bytes.size() < 2) return std::nullopt;
  // Either order gives a pixel whose red, green and blue all take the gray byte.
  return alphaFirst ? gray(bytes[1], bytes[0]) : gray(bytes[0], bytes[1]);
}

std::unique_ptr<BitmapContext> bitmapContext(std::uint8_t* data, std::size_t byteCount, int width,
                                             int height) {
  // A null data pointer selects the overload that allocates its own memory, and byteCount then
  // goes unused.
  std::unique_ptr<BitmapContext> context =
      data != nullptr
          ? BitmapContext::create(data, byteCount, width, height, BitmapOrigin::bottomLeft)
          : BitmapContext::create(width, height, BitmapOrigin::bottomLeft);
  if (!context) softAssertionFailure("corrupted parameters");
  return context;
}

std::unique_ptr<BitmapContext> bitmapContext(std::uint8_t* data, std::size_t byteCount,
                                             const Size& size) {
  const auto width = pixelCountFromDouble(size.width);
  const auto height = pixelCountFromDouble(size.height);
  // Sides that do not convert are reported here and stop before any context is created.
  if (!width || !height) {
    softAssertionFailure("corrupted parameters");
    return nullptr;
  }
  return bitmapContext(data, byteCount, *width, *height);
}

Size pixelSize(const BitmapContext& context) {
  return {static_cast<double>(std::max(context.width(), 0)),
          static_cast<double>(std::max(context.height(), 0))};
}

double pointScale(const BitmapContext& context, double mainScreenScale) {
  const AffineTransform ctm = context.ctm();
  // The length of the CTM's first column is its horizontal scale, so a CTM scaled by 2 on a 2x
  // screen gives 1.
  return std::sqrt(ctm.a * ctm.a + ctm.c * ctm.c) / mainScreenScale;
}

void fill(BitmapContext& context, const Rect& rect, const Color& color) {
  context.setFillColor(color);
  context.fill(rect);
}

void fill(BitmapContext& context, const Color& color) {
  // The rect is in user space, so a scaled or translated CTM changes which pixels this reaches.
  fill(context, Rect(0, 0, context.width(), context.height()), color);
}

void scale(BitmapContext& context, double factor) { context.scaleBy(factor, factor); }

void drawFilling(BitmapContext& context, const Image& image) {
  // The image's point size times its scale gives its pixel size. aspectFilled() then resizes that
  // to cover the bitmap with its proportions kept and centres it, so any overflow falls outside
  // equally on both sides.
  const Size pixels = image.size() * image.scale();
  const Rect bitmapRect(0, 0, context.width(), context.height());
  context.drawImage(image, aspectFilled(rect(pixels), bitmapRect));
}

void draw(BitmapContext& context, const BitmapBackground& background) {
  // A Clear background, or a fill whose image or colour is absent, draws nothing.
  if (const auto* fillImage = std::get_if<BitmapBackground::ImageFill>(&background.value)) {
    if (fillImage->image) drawFilling(context, *fillImage->image);
  } else if (const auto* fillColor = std::get_if<BitmapBackground::ColorFill>(&background.value)) {
    if (fillColor->color) fill(context, *fillColor->color);
  }
}

void flipForText(BitmapContext& context) {
  // Translating first and flipping second maps y = 0 to the top edge. The text matrix is flipped
  // as well so that glyphs come out upright.
  context.translateBy(0, context.height());
  context.scaleBy(1, -1);
  context.setTextMatrix(AffineTransform::scale(1, -1));
}

void drawCentered(BitmapContext& context, const AttributedString& text, const Rect& r) {
  constexpr double kUnlimited = 9.223372036854775808e18;
  const Size suggested = textMeasurer()->measure(text, kUnlimited);
  const std::optional<Font> textFont = font(text);
  const double capHeight = textFont ? textFont->capHeight() : 0;
  // The frame takes the measured size and is shifted so its centre matches the rect's: 60 x 20
  // text in (0, 0, 100, 40) gets origin (20, 10 + capHeight).
  const Rect frame(r.origin.x - (suggested.width - r.size.width) / 2,
                   r.origin.y - (suggested.height - r.size.height) / 2 + capHeight, suggested.width,
                   suggested.height);
  context.drawText(text, frame);
}

}  // namespace tz

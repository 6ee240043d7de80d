#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "graphics/attributed_string.h"
#include "graphics/bitmap_context.h"
#include "graphics/color.h"
#include "graphics/image.h"

namespace tz {

// One pixel as four 8-bit components a, r, g, b.
struct BitmapPixel {
  static constexpr int bitsPerPixel = 32;

  std::uint8_t a = 0;
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  constexpr BitmapPixel() = default;
  constexpr BitmapPixel(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b)
      : a(a), r(r), g(g), b(b) {}
  static constexpr BitmapPixel gray(std::uint8_t gray, std::uint8_t alpha) {
    return {alpha, gray, gray, gray};
  }
  // From at least 4 bytes: a, r, g, b with alphaFirst, else r, g, b, a.
  // Nothing for fewer bytes.
  static std::optional<BitmapPixel> fromBytes(const std::vector<std::uint8_t>& bytes,
                                              bool alphaFirst);
  // From at least 2 bytes: alpha, gray with alphaFirst, else gray, alpha.
  static std::optional<BitmapPixel> fromGrayBytes(const std::vector<std::uint8_t>& bytes,
                                                  bool alphaFirst);

  // a in the low byte, then r, g, b.
  constexpr std::uint32_t packed() const {
    return std::uint32_t(a) | std::uint32_t(r) << 8 | std::uint32_t(g) << 16 |
           std::uint32_t(b) << 24;
  }
  static constexpr BitmapPixel fromPacked(std::uint32_t value) {
    return {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
            std::uint8_t(value >> 24)};
  }

  friend constexpr bool operator==(const BitmapPixel&, const BitmapPixel&) = default;
};

// What to paint a bitmap with.
struct BitmapBackground {
  struct ImageFill {
    std::optional<Image> image;
  };
  struct ColorFill {
    std::optional<Color> color;
  };
  struct Clear {};

  std::variant<ImageFill, ColorFill, Clear> value = Clear{};

  static BitmapBackground image(std::optional<Image> image) {
    return {ImageFill{std::move(image)}};
  }
  static BitmapBackground color(std::optional<Color> color) {
    return {ColorFill{std::move(color)}};
  }
  static BitmapBackground clear() { return {Clear{}}; }
};

enum class BitmapColorSpace { deviceRGB };

// The format of the toolkit's bitmaps: 8 bits per component, device RGB,
// premultiplied alpha stored first in 32-bit little-endian words, so each
// pixel's bytes in memory are blue, green, red, alpha.
inline constexpr int bitmapBitsPerComponent = 8;
inline constexpr std::uint32_t bitmapInfo = 0x4002;
inline BitmapColorSpace bitmapColorSpace() { return BitmapColorSpace::deviceRGB; }

// A bitmap context (bottom-left origin) over `data` of `byteCount` bytes, or
// over memory of its own when data is null. Parameters the context cannot
// take (a side that is not positive, sizes that overflow, a buffer smaller
// than width x height x 4) report "corrupted parameters" and give nothing.
std::unique_ptr<BitmapContext> bitmapContext(std::uint8_t* data, std::size_t byteCount, int width,
                                             int height);
// The same with a size's sides truncated toward zero; NaN, infinite or huge
// sides report "corrupted parameters" and give nothing.
std::unique_ptr<BitmapContext> bitmapContext(std::uint8_t* data, std::size_t byteCount,
                                             const Size& size);

// The context's width and height, each at least 0.
Size pixelSize(const BitmapContext& context);
// sqrt(a^2 + c^2) of the CTM divided by the main screen's scale.
double pointScale(const BitmapContext& context, double mainScreenScale);
void fill(BitmapContext& context, const Rect& rect, const Color& color);
// Fills the whole bitmap.
void fill(BitmapContext& context, const Color& color);
void scale(BitmapContext& context, double factor);
// Draws the image aspect-filled over the whole bitmap.
void drawFilling(BitmapContext& context, const Image& image);
void draw(BitmapContext& context, const BitmapBackground& background);
// Turns user space to y-down for text: translate by the height, scale (1, -1),
// text matrix (1, -1).
void flipForText(BitmapContext& context);
// Draws the text centred in the rect, lowered by the cap height of its font.
void drawCentered(BitmapContext& context, const AttributedString& text, const Rect& rect);

}  // namespace tz

template <>
struct std::hash<tz::BitmapPixel> {
  std::size_t operator()(const tz::BitmapPixel& p) const noexcept {
    return std::hash<std::uint32_t>()(p.packed());
  }
};

/*
 * Sizes and addresses packed 4-byte BGRA pixel buffers. bitmapByteCount checks a size against int
 * and size_t limits before Bitmap::make allocates zeroed bytes. pixel and setPixel find a pixel at
 * row times bytesPerRow plus column times 4 and leave the range to the caller.
 */
#include "graphics/bitmap.h"

#include <cmath>
#include <limits>
#include <optional>

namespace tz {

std::optional<std::size_t> bitmapByteCount(long long width, long long height) {
  if (width <= 0 || height <= 0) return std::nullopt;
  constexpr long long kMax = std::numeric_limits<int>::max();
  // Each side must fit int because Bitmap stores int sizes. Past that, width times 4 must also fit
  // int for the row stride.
  if (width > kMax || height > kMax) return std::nullopt;
  // Rows are addressed with int bytes-per-row by the drawing backend.
  if (width > kMax / 4) return std::nullopt;
  const auto rowBytes = static_cast<std::size_t>(width) * 4;
  // Dividing instead of multiplying catches overflow before it happens. For width 1000, rowBytes
  // is 4000, so height may be at most SIZE_MAX / 4000.
  if (static_cast<std::size_t>(height) > std::numeric_limits<std::size_t>::max() / rowBytes) {
    return std::nullopt;
  }
  return rowBytes * static_cast<std::size_t>(height);
}

std::optional<int> pixelCountFromDouble(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  // The range is checked on the truncated value, so 2147483647.5 is accepted as INT_MAX, -2.9
  // becomes -2 and 2.9 becomes 2.
  const double truncated = std::trunc(value);
  if (truncated < std::numeric_limits<int>::min() || truncated > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(truncated);
}

std::shared_ptr<Bitmap> Bitmap::make(int width, int height) {
  const auto count = bitmapByteCount(width, height);
  if (!count) return nullptr;
  auto bitmap = std::make_shared<Bitmap>();
  bitmap->width = width;
  bitmap->height = height;
  bitmap->bytes.assign(*count, 0);
  return bitmap;
}

PixelBGRA Bitmap::pixel(int x, int y) const {
  const std::uint8_t* p =
      bytes.data() + static_cast<std::size_t>(y) * bytesPerRow() + static_cast<std::size_t>(x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

void Bitmap::setPixel(int x, int y, PixelBGRA pixel) {
  std::uint8_t* p =
      bytes.data() + static_cast<std::size_t>(y) * bytesPerRow() + static_cast<std::size_t>(x) * 4;
  p[0] = pixel.b;
  p[1] = pixel.g;
  p[2] = pixel.r;
  p[3] = pixel.a;
}

Color Bitmap::color(int x, int y) const {
  const PixelBGRA p = pixel(x, y);
  // A zero alpha leaves no colour to recover and would divide by zero, so clear is returned.
  if (p.a == 0) return Color::clear();
  // Premultiplied bytes are divided by alpha: r 64 with a 128 gives (64/255) / (128/255) = 0.5. A
  // component above alpha is clamped to 1 by Color's constructor.
  const double a = p.a / 255.0;
  return {p.r / 255.0 / a, p.g / 255.0 / a, p.b / 255.0 / a, a};
}

}  // namespace tz

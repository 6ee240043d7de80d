#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "graphics/color.h"

namespace tz {

// One pixel as stored in memory: blue, green, red, alpha, premultiplied.
struct PixelBGRA {
  std::uint8_t b = 0;
  std::uint8_t g = 0;
  std::uint8_t r = 0;
  std::uint8_t a = 0;

  friend bool operator==(const PixelBGRA&, const PixelBGRA&) = default;
};

// Pixels in memory, top row first, 4 bytes per pixel (B, G, R, A,
// premultiplied alpha), rows packed without padding.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bytes;

  // A transparent bitmap; nothing for a size that is not positive or whose
  // byte count does not fit memory sizes.
  static std::shared_ptr<Bitmap> make(int width, int height);

  std::size_t bytesPerRow() const { return static_cast<std::size_t>(width) * 4; }
  // Pixel at column x, row y (row 0 at the top); the caller keeps it in range.
  PixelBGRA pixel(int x, int y) const;
  void setPixel(int x, int y, PixelBGRA pixel);
  // The straight (unpremultiplied) colour of a pixel.
  Color color(int x, int y) const;
};

// Byte count of a width x height BGRA bitmap; nothing when a side is not
// positive or the count overflows.
std::optional<std::size_t> bitmapByteCount(long long width, long long height);

// A whole number of pixels from a floating size side, truncated toward zero;
// nothing for NaN, infinities or values beyond int.
std::optional<int> pixelCountFromDouble(double value);

}  // namespace tz

#pragma once

#include <cstdint>
#include <memory>

#include "graphics/bitmap.h"
#include "graphics/geometry.h"
#include "graphics/image.h"

namespace tz::testing {

// A photo whose pixels tell where they lie: red holds x, green y, and blue
// the high bits of both (sides up to 4096 pixels).
inline Image positionPhoto(int width, int height) {
  auto bitmap = Bitmap::make(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bitmap->setPixel(
          x, y,
          {static_cast<std::uint8_t>((x >> 8) | ((y >> 8) << 4)),
           static_cast<std::uint8_t>(y & 0xFF), static_cast<std::uint8_t>(x & 0xFF), 0xFF});
    }
  }
  return Image(std::shared_ptr<const Bitmap>(bitmap));
}

// Where in a position photo the upright pixel (x, y) of `image` came from.
inline Point positionAt(const Image& image, int x, int y) {
  const PixelBGRA pixel = image.normalized().bitmap()->pixel(x, y);
  return {static_cast<double>(pixel.r | ((pixel.b & 0x0F) << 8)),
          static_cast<double>(pixel.g | ((pixel.b >> 4) << 8))};
}

}  // namespace tz::testing

#pragma once

#include <initializer_list>
#include <memory>

#include "graphics/bitmap.h"
#include "graphics/image.h"

namespace tz::testing_images {

// Opaque pixel of a colour given as 0xRRGGBB.
inline PixelBGRA opaque(unsigned rgb) {
  return {static_cast<std::uint8_t>(rgb & 0xFF), static_cast<std::uint8_t>((rgb >> 8) & 0xFF),
          static_cast<std::uint8_t>((rgb >> 16) & 0xFF), 255};
}

// A bitmap filled row by row from the given opaque colours.
inline std::shared_ptr<Bitmap> bitmapOf(int width, int height,
                                        std::initializer_list<unsigned> rgbs) {
  auto bitmap = Bitmap::make(width, height);
  int i = 0;
  for (unsigned rgb : rgbs) {
    bitmap->setPixel(i % width, i / width, opaque(rgb));
    ++i;
  }
  return bitmap;
}

inline std::shared_ptr<Bitmap> solidBitmap(int width, int height, unsigned rgb) {
  auto bitmap = Bitmap::make(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) bitmap->setPixel(x, y, opaque(rgb));
  }
  return bitmap;
}

}  // namespace tz::testing_images

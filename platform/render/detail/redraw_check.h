#pragma once

// The window host's redraw check: where a kept picture differs from the
// same window drawn afresh (this library's .cpp files only).

#include <cstdint>
#include <string>

#include "graphics/geometry.h"

class QImage;

namespace tz::render_support {

// Where two premultiplied ARGB pictures of one size differ: the bounding
// box of the differing pixels (pixels) and how many there are. Pictures of
// different sizes differ everywhere.
struct PictureDifference {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  std::int64_t pixels = 0;
};
PictureDifference comparePictures(const QImage& kept, const QImage& fresh);

// The report of one differing frame: its number, what it drew and shifted
// and where the picture differs (points).
std::string redrawMismatchMessage(std::uint64_t frame, const Rect& drawn, const Rect& moved,
                                  const PictureDifference& difference, double ratio);

}  // namespace tz::render_support

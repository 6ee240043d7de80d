/*
 * Checks a kept window picture against one drawn afresh. comparePictures counts the differing
 * pixels and bounds them, and redrawMismatchMessage reports that box in points.
 */
#include "render/detail/redraw_check.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace tz::render_support {
namespace {

// A null or empty rect is described as "nothing".
std::string describe(const Rect& rect) {
  if (rect.isNull() || rect.isEmpty()) return "nothing";
  std::ostringstream out;
  out << rect.minX() << "," << rect.minY() << " " << rect.width() << "x" << rect.height();
  return out.str();
}

}  // namespace

PictureDifference comparePictures(const QImage& kept, const QImage& fresh) {
  PictureDifference difference;
  // When the size or format differs, the whole larger extent counts as differing.
  if (kept.size() != fresh.size() || kept.format() != fresh.format()) {
    const int width = std::max(kept.width(), fresh.width());
    const int height = std::max(kept.height(), fresh.height());
    return {0, 0, width, height, std::int64_t(width) * height};
  }
  int left = kept.width(), top = kept.height(), right = -1, bottom = -1;
  const std::size_t rowBytes = static_cast<std::size_t>(kept.width()) * 4;
  for (int y = 0; y < kept.height(); ++y) {
    const auto* a = reinterpret_cast<const std::uint32_t*>(kept.constScanLine(y));
    const auto* b = reinterpret_cast<const std::uint32_t*>(fresh.constScanLine(y));
    // Each row is compared as a block first, taking 4 bytes per pixel; only unequal rows are
    // scanned pixel by pixel.
    if (std::memcmp(a, b, rowBytes) == 0) continue;
    for (int x = 0; x < kept.width(); ++x) {
      if (a[x] == b[x]) continue;
      ++difference.pixels;
      left = std::min(left, x);
      right = std::max(right, x);
    }
    // Rows run top to bottom, so top is set by the first differing row and bottom by the last.
    top = std::min(top, y);
    bottom = y;
  }
  if (difference.pixels == 0) return difference;
  difference.x = left;
  difference.y = top;
  // Differences at (3, 5) and (7, 9) give x 3, y 5, width 5 and height 5.
  difference.width = right - left + 1;
  difference.height = bottom - top + 1;
  return difference;
}

std::string redrawMismatchMessage(std::uint64_t frame, const Rect& drawn, const Rect& moved,
                                  const PictureDifference& difference, double ratio) {
  // ratio is pixels per point: at ratio 2, the box (10, 20, 6, 4) becomes 5, 10 3x2.
  const Rect area{difference.x / ratio, difference.y / ratio, difference.width / ratio,
                  difference.height / ratio};
  std::ostringstream out;
  out << "frame " << frame << " (drew " << describe(drawn) << ", shifted " << describe(moved)
      << ") differs from the window drawn afresh in " << describe(area) << " (" << difference.pixels
      << " pixels)";
  return out.str();
}

}  // namespace tz::render_support

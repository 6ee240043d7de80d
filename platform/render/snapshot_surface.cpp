#include "render/detail/snapshot_surface.h"

#include <QImage>
#include <algorithm>
#include <cstring>

#include "foundation/error.h"
#include "render/detail/canvas.h"
#include "render/render_error.h"

namespace tz::render_support {

std::shared_ptr<Bitmap> snapshotPixels(const Size& size, double scale) {
  const QSize pixels = snapshotPixelSize(size, scale);
  // The last picture drawn on this thread; its owner is whoever holds it now.
  thread_local std::shared_ptr<Bitmap> kept;
  if (kept && kept.use_count() == 1 && kept->width == pixels.width() &&
      kept->height == pixels.height()) {
    std::fill(kept->bytes.begin(), kept->bytes.end(), std::uint8_t{0});
    return kept;
  }
  // Another size, or the last picture is still in use: a new one, kept in
  // its place.
  kept.reset();
  kept = Bitmap::make(pixels.width(), pixels.height());
  if (!kept) throw Error::described(kRenderErrorDomain, 1, "No memory for the snapshot.");
  return kept;
}

QImage canvasOver(Bitmap& bitmap) {
  QImage canvas(bitmap.bytes.data(), bitmap.width, bitmap.height,
                static_cast<qsizetype>(bitmap.bytesPerRow()), QImage::Format_ARGB32_Premultiplied);
  matchTextResolution(canvas);
  return canvas;
}

void keepPainted(const QImage& canvas, Bitmap& bitmap) {
  if (canvas.constBits() == bitmap.bytes.data()) return;
  const QImage pixels = canvas.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < bitmap.height; ++y) {
    std::memcpy(bitmap.bytes.data() + static_cast<std::size_t>(y) * bitmap.bytesPerRow(),
                pixels.constScanLine(y), bitmap.bytesPerRow());
  }
}

}  // namespace tz::render_support

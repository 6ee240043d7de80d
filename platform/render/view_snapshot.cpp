#include "render/view_snapshot.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include "foundation/error.h"
#include "foundation/file_manager.h"
#include "render/detail/canvas.h"
#include "render/detail/qt_canvas.h"
#include "render/detail/snapshot_surface.h"
#include "render/detail/view_canvas.h"
#include "uikit/view_drawing.h"

namespace tz {

namespace {

bool isOpaque(const QImage& image) {
  if (image.format() != QImage::Format_ARGB32_Premultiplied) return !image.hasAlphaChannel();
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(row[x]) != 255) return false;
    }
  }
  return true;
}

// A window's picture as PNG. An opaque one (the usual case) is written
// without its alpha channel and with fast compression: the same pixels in a
// few times less time than the general encoder.
std::vector<std::uint8_t> windowPNG(const QImage& canvas) {
  if (!isOpaque(canvas)) return render_support::pngBytes(canvas);
  // Premultiplied pixels at full alpha are the plain colours.
  const QImage opaque(canvas.constBits(), canvas.width(), canvas.height(), canvas.bytesPerLine(),
                      QImage::Format_RGB32);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "PNG");
  writer.setQuality(80);  // zlib level 1 in Qt's PNG writer
  if (!writer.write(opaque)) {
    throw Error::described(kRenderErrorDomain, 2, "The snapshot could not be encoded as PNG.");
  }
  return {bytes.begin(), bytes.end()};
}

}  // namespace

std::shared_ptr<Bitmap> render_support::renderViewPixels(UIView& view, double scale) {
  view.layoutIfNeeded();
  auto pixels = snapshotPixels(view.presentationBounds().size, scale);
  QImage canvas = canvasOver(*pixels);
  {
    QtCanvas painter(canvas, AffineTransform::scale(scale, scale));
    drawViewHierarchy(painter, view);
  }
  keepPainted(canvas, *pixels);
  return pixels;
}

Image renderViewToImage(UIView& view, double scale) {
  return Image(render_support::renderViewPixels(view, scale), scale);
}

Data renderViewToPNG(UIView& view, double scale) {
  auto pixels = render_support::renderViewPixels(view, scale);
  return render_support::pngBytes(render_support::canvasOver(*pixels));
}

void renderWindowToFile(UIWindow& window, const std::filesystem::path& path,
                        std::optional<double> scale) {
  const double pixelsPerPoint = scale.value_or(window.traitCollection().displayScale);
  auto pixels = render_support::renderViewPixels(window, pixelsPerPoint);
  FileManager::writeAtomically(path, windowPNG(render_support::canvasOver(*pixels)));
}

}  // namespace tz

#include "render/detail/canvas.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "foundation/error.h"
#include "graphics/box_blur.h"
#include "graphics/detail/qt_bridge.h"
#include "render/render_error.h"

namespace tz::render_support {
namespace {

// Half the width of each of the three boxes that stand for a blur radius.
int boxHalfWidth(double radius) {
  // Three boxes of width w have the variance of a Gaussian of sigma
  // sqrt((w^2 - 1) / 4); the radius is read as two sigmas.
  const double sigma = radius / 2;
  const int width = static_cast<int>(std::lround(std::sqrt(4 * sigma * sigma + 1)));
  return std::max(1, (width - 1) / 2);
}

void blurWith(QImage& image, double radius, BoxBlurEdges edges) {
  if (image.isNull() || !(radius > 0) || !std::isfinite(radius)) return;
  if (image.format() != QImage::Format_ARGB32_Premultiplied) {
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  boxBlur(image.bits(), image.width(), image.height(),
          static_cast<std::size_t>(image.bytesPerLine()), boxHalfWidth(radius), edges);
}

}  // namespace

QImage makeCanvas(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return image;
  image.fill(Qt::transparent);
  matchTextResolution(image);
  return image;
}

void matchTextResolution(QImage& image) {
  if (QCoreApplication::instance() == nullptr) return;
  const int dotsPerMeter = static_cast<int>(std::lround(detail::textDotsPerInch() / 0.0254));
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
}

QSize snapshotPixelSize(const Size& size, double scale) {
  // The largest side of a snapshot, in pixels.
  constexpr double kMaximumSide = 16384;
  if (!(scale > 0) || !std::isfinite(scale)) {
    throw Error::described(kRenderErrorDomain, 1, "The snapshot scale must be a positive number.");
  }
  detail::requireGuiApplication();
  const double width = std::round(std::abs(size.width) * scale);
  const double height = std::round(std::abs(size.height) * scale);
  if (!(width >= 1 && height >= 1 && width <= kMaximumSide && height <= kMaximumSide)) {
    throw Error::described(kRenderErrorDomain, 1, "The view has no drawable size for a snapshot.");
  }
  return {static_cast<int>(width), static_cast<int>(height)};
}

QImage snapshotCanvas(const Size& size, double scale) {
  const QSize pixels = snapshotPixelSize(size, scale);
  QImage canvas = makeCanvas(pixels.width(), pixels.height());
  if (canvas.isNull()) throw Error::described(kRenderErrorDomain, 1, "No memory for the snapshot.");
  return canvas;
}

bool onInterfaceThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

void prepare(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
}

QPainterPath roundedRect(const Rect& rect, double radius) {
  QPainterPath path;
  if (rect.isNull() || !rect.isFinite()) return path;
  const Rect r = rect.standardized();
  const double limit = std::min(r.width(), r.height()) / 2;
  const double corner = std::isfinite(radius) ? std::clamp(radius, 0.0, limit) : 0.0;
  const QRectF q(r.minX(), r.minY(), r.width(), r.height());
  if (corner > 0) {
    path.addRoundedRect(q, corner, corner);
  } else {
    path.addRect(q);
  }
  return path;
}

void clipTo(QPainter& painter, const QPainterPath& path) {
  painter.setClipPath(path, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void blur(QImage& image, double radius) {
  if (image.isNull() || !(radius > 0) || !std::isfinite(radius)) return;
  if (image.format() != QImage::Format_ARGB32_Premultiplied) {
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  // Transparent pixels farther than the three boxes reach from anything drawn
  // stay transparent, so only the drawn part and that reach are blurred; the
  // result is the same as blurring the whole image.
  const QRect drawn = opaqueBounds(image);
  if (drawn.isEmpty()) return;
  const int reach = 3 * boxHalfWidth(radius) + 1;
  const QRect area = drawn.adjusted(-reach, -reach, reach, reach).intersected(image.rect());
  if (area == image.rect()) {
    blurWith(image, radius, BoxBlurEdges::repeat);
    return;
  }
  QImage part = image.copy(area);
  blurWith(part, radius, BoxBlurEdges::repeat);
  QPainter painter(&image);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(area.topLeft(), part);
}

namespace {

// Below this radius (pixels) reducing the picture would show.
constexpr double kReducedFrom = 12;

int reductionFactor(double radius) { return std::clamp(static_cast<int>(radius / 6), 2, 4); }

}  // namespace

void backdropBlur(QImage& image, double radius) {
  if (image.isNull() || !(radius >= kReducedFrom) || !std::isfinite(radius)) {
    blur(image, radius);
    return;
  }
  const int factor = reductionFactor(radius);
  const QSize full = image.size();
  const QSize reduced((full.width() + factor - 1) / factor, (full.height() + factor - 1) / factor);
  QImage small = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                     .scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  blurWith(small, radius / factor, BoxBlurEdges::repeat);
  image = small.scaled(full, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

int backdropBlurReach(double radius) {
  if (!(radius > 0) || !std::isfinite(radius)) return 0;
  // Three boxes each spread their half width.
  if (radius < kReducedFrom) return 3 * boxHalfWidth(radius) + 1;
  // On the reduced picture, with a reduced pixel more each way for the
  // smooth scaling down and back up, and one pixel for rounding.
  const int factor = reductionFactor(radius);
  return factor * (3 * boxHalfWidth(radius / factor) + 2) + 1;
}

QRect opaqueBounds(const QImage& image) {
  const int width = image.width();
  const int height = image.height();
  int minX = width, minY = height, maxX = -1, maxY = -1;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    // The first and last painted pixels of the row, from either end.
    int first = 0;
    while (first < width && (row[first] >> 24) == 0) ++first;
    if (first == width) continue;
    int last = width - 1;
    while ((row[last] >> 24) == 0) --last;
    minX = std::min(minX, first);
    maxX = std::max(maxX, last);
    minY = std::min(minY, y);
    maxY = y;
  }
  if (maxX < 0) return {};
  return QRect(QPoint(minX, minY), QPoint(maxX, maxY));
}

QImage uprightPixels(const Image& image) { return detail::uprightQImage(image); }

QImage tinted(const Image& image, const Color& color) {
  QImage pixels = detail::uprightQImage(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (pixels.isNull()) return pixels;
  QPainter painter(&pixels);
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(pixels.rect(), detail::toQColor(color));
  return pixels;
}

QImage shadowOf(const QImage& image, const Color& color, double radius, QPoint& origin) {
  const QRect drawn = opaqueBounds(image);
  if (drawn.isEmpty()) return {};
  // The blur spreads about three sigmas (one and a half radii) outward.
  const int margin = static_cast<int>(std::ceil(std::max(0.0, radius) * 1.5)) + 2;
  const QRect area = drawn.adjusted(-margin, -margin, margin, margin);
  QImage shadow(area.size(), QImage::Format_ARGB32_Premultiplied);
  shadow.fill(Qt::transparent);
  {
    QPainter painter(&shadow);
    painter.drawImage(QPoint(drawn.left() - area.left(), drawn.top() - area.top()), image, drawn);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(shadow.rect(), detail::toQColor(color));
  }
  blurWith(shadow, radius, BoxBlurEdges::transparent);
  origin = area.topLeft();
  return shadow;
}

std::vector<std::uint8_t> pngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (image.isNull() || !image.save(&buffer, "PNG")) {
    throw Error::described(kRenderErrorDomain, 2, "The snapshot could not be encoded as PNG.");
  }
  return {bytes.begin(), bytes.end()};
}

Image toImage(const QImage& image, double scale) {
  return Image(detail::bitmapFromQImage(image), scale);
}

}  // namespace tz::render_support

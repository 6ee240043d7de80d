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

int ceilDiv(int a, int b) { return (a + b - 1) / b; }
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Each `factor` by `factor` block of the premultiplied pixels in `rect` (the
// last ones of a row or column may be cut short) becomes the rounded mean of
// its pixels.
QImage reduced(const QImage& image, const QRect& rect, int factor) {
  const int width = rect.width();
  const int height = rect.height();
  QImage small(ceilDiv(width, factor), ceilDiv(height, factor),
               QImage::Format_ARGB32_Premultiplied);
  const std::size_t rowLength = static_cast<std::size_t>(width) * 4;
  // The bytes of a block's rows added up (at most 4 * 255 each).
  std::vector<std::uint16_t> column(rowLength);
  for (int row = 0; row < small.height(); ++row) {
    const int top = row * factor;
    const int rows = std::min(factor, height - top);
    std::fill(column.begin(), column.end(), std::uint16_t{0});
    for (int y = top; y < top + rows; ++y) {
      const uchar* in =
          image.constScanLine(rect.top() + y) + static_cast<std::size_t>(rect.left()) * 4;
      for (std::size_t i = 0; i < rowLength; ++i) column[i] = std::uint16_t(column[i] + in[i]);
    }
    uchar* out = small.scanLine(row);
    for (int block = 0; block < small.width(); ++block) {
      const int left = block * factor;
      const int columns = std::min(factor, width - left);
      const auto count = static_cast<std::uint32_t>(rows * columns);
      // Division by the count as a multiplication: exact for sums this small.
      const std::uint32_t reciprocal = ((1U << 20) + count - 1) / count;
      const std::uint16_t* sums = &column[static_cast<std::size_t>(left) * 4];
      for (int c = 0; c < 4; ++c) {
        std::uint32_t sum = 0;
        for (int x = 0; x < columns; ++x) sum += sums[x * 4 + c];
        out[block * 4 + c] = static_cast<uchar>(((sum + count / 2) * reciprocal) >> 20);
      }
    }
  }
  return small;
}

// Where a pixel of the full-size picture lies between two pixels of the
// reduced one (pixel centres matched): indices kept within the `count`
// reduced pixels of the whole picture, weights out of 16 (exact for the
// factors 2 and 4).
struct Between {
  int first;
  int second;
  int firstWeight;
  int secondWeight;
};

Between between(int pixel, int factor, int count) {
  const int doubled = 2 * pixel + 1 - factor;  // (pixel + 0.5) / factor - 0.5, times 2 * factor
  const int index = floorDiv(doubled, 2 * factor);
  const int part = doubled - index * 2 * factor;
  const int weight = (part * 16 + factor) / (2 * factor);
  return {std::clamp(index, 0, count - 1), std::clamp(index + 1, 0, count - 1), 16 - weight,
          weight};
}

// The pixels of `wanted` (full-size pixels counted from the grid's origin)
// of the reduced picture scaled back up by linear interpolation. `small`
// holds the reduced pixels from `smallOrigin` on; `smallCount` is how many
// the whole picture has each way.
QImage enlarged(const QImage& small, QPoint smallOrigin, QSize smallCount, const QRect& wanted,
                int factor) {
  QImage out(wanted.size(), QImage::Format_ARGB32_Premultiplied);
  const auto local = [](int index, int origin, int size) {
    return std::clamp(index - origin, 0, size - 1);
  };
  std::vector<Between> columns;
  columns.reserve(static_cast<std::size_t>(wanted.width()));
  for (int x = wanted.left(); x <= wanted.right(); ++x) {
    Between b = between(x, factor, smallCount.width());
    b.first = local(b.first, smallOrigin.x(), small.width()) * 4;
    b.second = local(b.second, smallOrigin.x(), small.width()) * 4;
    columns.push_back(b);
  }
  // Rows of the reduced picture interpolated along x (times 16), each
  // worked out once.
  const std::size_t rowLength = static_cast<std::size_t>(wanted.width()) * 4;
  std::vector<std::vector<std::uint16_t>> across(static_cast<std::size_t>(small.height()));
  const auto acrossRow = [&](int index) -> const std::uint16_t* {
    std::vector<std::uint16_t>& row = across[static_cast<std::size_t>(index)];
    if (!row.empty()) return row.data();
    row.resize(rowLength);
    const uchar* in = small.constScanLine(index);
    std::uint16_t* to = row.data();
    for (const Between& b : columns) {
      for (int c = 0; c < 4; ++c) {
        to[c] = static_cast<std::uint16_t>(b.firstWeight * in[b.first + c] +
                                           b.secondWeight * in[b.second + c]);
      }
      to += 4;
    }
    return row.data();
  };
  for (int y = wanted.top(); y <= wanted.bottom(); ++y) {
    const Between b = between(y, factor, smallCount.height());
    const std::uint16_t* upper = acrossRow(local(b.first, smallOrigin.y(), small.height()));
    const std::uint16_t* lower = acrossRow(local(b.second, smallOrigin.y(), small.height()));
    const auto upperWeight = static_cast<std::uint16_t>(b.firstWeight);
    const auto lowerWeight = static_cast<std::uint16_t>(b.secondWeight);
    uchar* line = out.scanLine(y - wanted.top());
    // At most 255 * 16 * 16 + 128: the sums fit 16 bits.
    for (std::size_t i = 0; i < rowLength; ++i) {
      line[i] = static_cast<uchar>(
          static_cast<std::uint16_t>(upperWeight * upper[i] + lowerWeight * lower[i] + 128) >> 8);
    }
  }
  return out;
}

}  // namespace

void backdropBlur(QImage& image, double radius) {
  if (image.isNull()) return;
  image = backdropBlurPart(image, image.rect(), image.rect(), radius);
}

QImage backdropBlurPart(const QImage& image, const QRect& area, const QRect& part, double radius,
                        QRect* read) {
  const QRect whole = area.intersected(image.rect());
  const QRect wanted = part.intersected(whole);
  if (read != nullptr) *read = {};
  if (wanted.isEmpty()) return {};
  const int reach = backdropBlurReach(radius);
  // What the wanted pixels depend on: the blur's reach around them.
  const QRect reached = wanted.adjusted(-reach, -reach, reach, reach).intersected(whole);
  if (!(radius >= kReducedFrom) || !std::isfinite(radius)) {
    if (read != nullptr) *read = reached;
    QImage pixels = image.copy(reached);
    blur(pixels, radius);
    if (reached != wanted) pixels = pixels.copy(wanted.translated(-reached.topLeft()));
    return pixels;
  }
  // The reduced picture's grid starts at the area's top-left, so the blocks
  // of a part are those of the whole area.
  const int factor = reductionFactor(radius);
  const QPoint anchor = whole.topLeft();
  const QRect from = reached.translated(-anchor);
  const int left = from.left() / factor;
  const int top = from.top() / factor;
  const QRect blocks(
      QPoint(left * factor, top * factor),
      QPoint(std::min(whole.width(), ceilDiv(from.right() + 1, factor) * factor) - 1,
             std::min(whole.height(), ceilDiv(from.bottom() + 1, factor) * factor) - 1));
  const QRect source = blocks.translated(anchor);
  if (read != nullptr) *read = source;
  QImage small =
      image.format() == QImage::Format_ARGB32_Premultiplied
          ? reduced(image, source, factor)
          : reduced(image.copy(source).convertToFormat(QImage::Format_ARGB32_Premultiplied),
                    QRect(QPoint(0, 0), source.size()), factor);
  blurWith(small, radius / factor, BoxBlurEdges::repeat);
  return enlarged(small, QPoint(left, top),
                  QSize(ceilDiv(whole.width(), factor), ceilDiv(whole.height(), factor)),
                  wanted.translated(-anchor), factor);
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

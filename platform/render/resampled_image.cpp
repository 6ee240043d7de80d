#include "render/detail/resampled_image.h"

#include <QPainter>
#include <QRegion>
#include <QTransform>
#include <cmath>
#include <cstdint>
#include <list>

#include "render/detail/canvas.h"

namespace tz::render_support {
namespace {

// The largest resampled copy made (pixels); a larger picture is drawn
// directly and may differ by a shade where it is cut.
constexpr std::int64_t kLargestCopy = 4096LL * 4096;

bool resampled(const QTransform& transform, const QRectF& target, const QRectF& source) {
  return transform.type() > QTransform::TxTranslate || target.size() != source.size();
}

// Whether the clip and the surface leave `area` (device pixels) whole: only a
// clip of one rectangle can, since Qt draws through any other clip span by
// span. Called only for clips of rectangles: Qt's region of a shape more than
// 100,000 pixels tall (the bubble of a huge answer) leaks its scan lines.
bool leftWhole(const QPainter& painter, const QRect& area) {
  const QPaintDevice* device = painter.device();
  if (device == nullptr || !QRect(0, 0, device->width(), device->height()).contains(area)) {
    return false;
  }
  if (!painter.hasClipping()) return true;
  const QRegion clip = painter.transform().map(painter.clipRegion());
  return clip.rectCount() == 1 && clip.boundingRect().contains(area);
}

struct Resampled {
  ImageIdentity identity;
  QRectF target;
  QRectF source;
  QTransform transform;
  QRect area;
  QImage image;

  bool matches(const ImageIdentity& other, const QRectF& otherTarget, const QRectF& otherSource,
               const QTransform& otherTransform, const QRect& otherArea) const {
    const auto bitmap = identity.bitmap.lock();
    return bitmap != nullptr && bitmap == other.bitmap.lock() &&
           identity.orientation == other.orientation && identity.tint == other.tint &&
           target == otherTarget && source == otherSource && transform == otherTransform &&
           area == otherArea;
  }
};

// The last few resampled copies, kept for the interface thread: a picture
// cut again in the next frames is not resampled again.
class ResampledCache {
 public:
  const QImage* find(const ImageIdentity& identity, const QRectF& target, const QRectF& source,
                     const QTransform& transform, const QRect& area) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (!it->matches(identity, target, source, transform, area)) continue;
      entries_.splice(entries_.begin(), entries_, it);
      return &entries_.front().image;
    }
    return nullptr;
  }

  void keep(Resampled entry) {
    entries_.push_front(std::move(entry));
    if (entries_.size() > kCapacity) entries_.pop_back();
  }

 private:
  static constexpr std::size_t kCapacity = 4;
  std::list<Resampled> entries_;
};

// Draws a picture at its own pixels on the pixel grid, half a pixel going
// down and right: Qt rounds half away from zero, so where a layer starts at a
// clip that cuts the picture (negative coordinates) it would go the other way.
void drawOnPixelGrid(QPainter& painter, const QImage& pixels, const QRectF& target,
                     const QRectF& source) {
  const QPointF at = painter.transform().map(target.topLeft());
  painter.save();
  painter.resetTransform();
  painter.drawImage(
      QRectF(QPointF(std::floor(at.x() + 0.5), std::floor(at.y() + 0.5)), target.size()), pixels,
      source);
  painter.restore();
}

QImage resampleAlone(const QImage& pixels, const QRectF& target, const QRectF& source,
                     const QTransform& transform, const QRect& area) {
  QImage alone = makeCanvas(area.width(), area.height());
  if (alone.isNull()) return alone;
  QPainter painter(&alone);
  prepare(painter);
  painter.setTransform(transform * QTransform::fromTranslate(-area.left(), -area.top()));
  painter.drawImage(target, pixels, source);
  return alone;
}

}  // namespace

void drawImageStably(QPainter& painter, const QImage& pixels, const ImageIdentity& identity,
                     const QRectF& target, const QRectF& source, const QRect& stableBounds,
                     bool shapedClip) {
  const QTransform transform = painter.transform();
  const QRect whole = transform.mapRect(target).toAlignedRect();
  const QRect area = whole.intersected(stableBounds);
  if (area.isEmpty()) return;
  if (!resampled(transform, target, source)) {
    drawOnPixelGrid(painter, pixels, target, source);
    return;
  }
  if ((area == whole && !shapedClip && leftWhole(painter, whole)) ||
      std::int64_t(area.width()) * area.height() > kLargestCopy) {
    painter.drawImage(target, pixels, source);
    return;
  }
  static ResampledCache interfaceCache;
  const bool cached = onInterfaceThread();
  const QImage* copy =
      cached ? interfaceCache.find(identity, target, source, transform, area) : nullptr;
  QImage made;
  if (copy == nullptr) {
    made = resampleAlone(pixels, target, source, transform, area);
    if (made.isNull()) return;
    if (cached) {
      interfaceCache.keep({identity, target, source, transform, area, made});
    }
    copy = &made;
  }
  painter.save();
  painter.resetTransform();
  painter.drawImage(area.topLeft(), *copy);
  painter.restore();
}

}  // namespace tz::render_support

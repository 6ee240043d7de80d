/*
 * Draws into a caller-supplied or self-owned BGRA buffer through a QImage wrapped around that same
 * memory, so QPainter writes land directly in the bytes. Drawing state (CTM, colours, line style,
 * clip paths) lives in State, and saveState copies it onto a stack. Each drawing call rebuilds the
 * painter's clip and transform from that state through prepare, so nothing depends on what
 * QPainter kept from earlier calls. The device transform is the CTM followed by a y-flip for a
 * bottom-left origin. Images and text get one more flip within their rect so they are never
 * mirrored.
 */
#include "graphics/bitmap_context.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "graphics/detail/qt_bridge.h"

namespace tz {
namespace {

// Any NaN or infinite coefficient makes prepare report failure, and the draw is skipped.
bool isFiniteTransform(const AffineTransform& t) {
  return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
         std::isfinite(t.tx) && std::isfinite(t.ty);
}

}  // namespace

struct BitmapContext::Painter {
  QImage image;
  QPainter painter;

  // The QImage wraps data without copying it. Its stride of width * 4 matches Bitmap's packed
  // rows, and the memory must outlive the painter.
  Painter(std::uint8_t* data, int width, int height)
      : image(data, width, height, static_cast<qsizetype>(width) * 4,
              QImage::Format_ARGB32_Premultiplied) {
    // Text is drawn at the resolution it was laid out for.
    if (QCoreApplication::instance() != nullptr) {
      // There are 0.0254 metres per inch, so 96 dpi gives lround(3779.53) = 3780 dots per metre.
      const int dotsPerMeter = static_cast<int>(std::lround(detail::textDotsPerInch() / 0.0254));
      image.setDotsPerMeterX(dotsPerMeter);
      image.setDotsPerMeterY(dotsPerMeter);
    }
    // Painting stays active from here until the destructor ends it.
    painter.begin(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
  }
};

// owned_ is declared before data_, so it is initialised first, and data_ can point into the
// moved-in vector. An empty vector means the caller's data is used.
BitmapContext::BitmapContext(std::uint8_t* data, int width, int height, BitmapOrigin origin,
                             std::vector<std::uint8_t> owned)
    : owned_(std::move(owned)),
      data_(owned_.empty() ? data : owned_.data()),
      width_(width),
      height_(height),
      origin_(origin) {
  // The Painter is built last, once data_ and the sizes are set.
  painter_ = std::make_unique<Painter>(data_, width_, height_);
}

BitmapContext::~BitmapContext() {
  // The destructor body runs before any member is destroyed, so painting ends while owned_ still
  // holds the pixels.
  if (painter_) painter_->painter.end();
}

std::unique_ptr<BitmapContext> BitmapContext::create(std::uint8_t* data, std::size_t byteCount,
                                                     int width, int height, BitmapOrigin origin) {
  const auto needed = bitmapByteCount(width, height);
  // Rejects null memory and buffers shorter than width * height * 4. Extra trailing bytes are
  // allowed and never touched.
  if (!needed || data == nullptr || byteCount < *needed) return nullptr;
  return std::unique_ptr<BitmapContext>(new BitmapContext(data, width, height, origin, {}));
}

std::unique_ptr<BitmapContext> BitmapContext::create(int width, int height, BitmapOrigin origin) {
  const auto needed = bitmapByteCount(width, height);
  if (!needed) return nullptr;
  // All-zero premultiplied BGRA is fully transparent.
  std::vector<std::uint8_t> memory(*needed, 0);
  return std::unique_ptr<BitmapContext>(
      new BitmapContext(nullptr, width, height, origin, std::move(memory)));
}

AffineTransform BitmapContext::baseTransform() const {
  if (origin_ == BitmapOrigin::topLeft) return AffineTransform::identity();
  // Flips y about the bitmap height so user y grows upward: with height 100, user y 30 lands on
  // pixel row 70.
  return {1, 0, 0, -1, 0, static_cast<double>(height_)};
}

void BitmapContext::concatenate(const AffineTransform& transform) {
  // The new transform is placed before the CTM, the same order deviceTransform uses for the CTM
  // before the base transform.
  state_.ctm = transform.concatenating(state_.ctm);
}

void BitmapContext::translateBy(double dx, double dy) {
  state_.ctm = state_.ctm.translatedBy(dx, dy);
}
void BitmapContext::scaleBy(double sx, double sy) { state_.ctm = state_.ctm.scaledBy(sx, sy); }
void BitmapContext::rotateBy(double angle) { state_.ctm = state_.ctm.rotatedBy(angle); }

// The whole State is copied, clip paths included.
void BitmapContext::saveState() { saved_.push_back(state_); }

void BitmapContext::restoreState() {
  // A restore with nothing saved is ignored.
  if (saved_.empty()) return;
  state_ = std::move(saved_.back());
  saved_.pop_back();
}

namespace {

// Prepares the painter for one drawing call: clip in pixels, then the
// user-to-pixel transform. False when the transform cannot draw anything.
bool prepare(QPainter& painter, const std::vector<Path>& clipPaths, const AffineTransform& device) {
  // Clip paths are already in pixels, so they are set while the painter has no transform. The
  // device transform comes after them.
  painter.resetTransform();
  painter.setClipping(false);
  bool first = true;
  for (const Path& clip : clipPaths) {
    // The first clip replaces and later ones intersect, so the result is the intersection of all
    // clips. With no clips, clipping stays off.
    painter.setClipPath(detail::toQPainterPath(clip), first ? Qt::ReplaceClip : Qt::IntersectClip);
    first = false;
  }
  if (!isFiniteTransform(device)) return false;
  painter.setTransform(detail::toQTransform(device));
  return true;
}

}  // namespace

void BitmapContext::fill(const Rect& rect) {
  if (rect.isNull()) return;
  fill(Path::rect(rect));
}

void BitmapContext::fill(const Path& path, bool evenOdd) {
  QPainter& p = painter_->painter;
  if (!prepare(p, state_.clipPaths, deviceTransform())) return;
  QPainterPath q = detail::toQPainterPath(path);
  q.setFillRule(evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // Dynamic colours are resolved for style_ at draw time, so changing the style affects later
  // draws only.
  p.fillPath(q, detail::toQColor(state_.fillColor.resolved(style_)));
}

void BitmapContext::stroke(const Path& path) {
  QPainter& p = painter_->painter;
  if (!prepare(p, state_.clipPaths, deviceTransform())) return;
  QPen pen(detail::toQColor(state_.strokeColor.resolved(style_)));
  // A NaN, infinite, zero or negative width becomes 0, which Qt draws as a one-pixel cosmetic
  // line.
  pen.setWidthF(std::isfinite(state_.lineWidth) && state_.lineWidth > 0 ? state_.lineWidth : 0);
  switch (state_.lineCap) {
    case LineCap::butt:
      pen.setCapStyle(Qt::FlatCap);
      break;
    case LineCap::round:
      pen.setCapStyle(Qt::RoundCap);
      break;
    case LineCap::square:
      pen.setCapStyle(Qt::SquareCap);
      break;
  }
  switch (state_.lineJoin) {
    case LineJoin::miter:
      pen.setJoinStyle(Qt::MiterJoin);
      break;
    case LineJoin::round:
      pen.setJoinStyle(Qt::RoundJoin);
      break;
    case LineJoin::bevel:
      pen.setJoinStyle(Qt::BevelJoin);
      break;
  }
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.strokePath(detail::toQPainterPath(path), pen);
}

void BitmapContext::clear(const Rect& rect) {
  if (rect.isNull()) return;
  QPainter& p = painter_->painter;
  if (!prepare(p, state_.clipPaths, deviceTransform())) return;
  // Clear mode writes transparent pixels whatever the fill colour. Later calls set source-over
  // again before drawing.
  p.setCompositionMode(QPainter::CompositionMode_Clear);
  p.fillPath(detail::toQPainterPath(Path::rect(rect)), Qt::transparent);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void BitmapContext::clip(const Path& path) {
  // Clips are taken into pixels with the CTM as it is now, so later transform changes do not move
  // them.
  state_.clipPaths.push_back(path.applying(deviceTransform()));
}

namespace {

// Turns a mirroring transform upright about the rect's horizontal middle.
AffineTransform upright(const AffineTransform& device, const Rect& rect) {
  // A non-negative determinant means there is no mirroring. A bottom-left origin with an unchanged
  // CTM has determinant -1, so it takes the flip.
  if (device.determinant() >= 0) return device;
  const double mid = rect.midY();
  // Flipping about y = midY maps the rect onto itself: for y 10..30 the middle is 20, so 10 maps
  // to 30. This undoes the mirror without moving the rect.
  const AffineTransform flip{1, 0, 0, -1, 0, 2 * mid};
  return flip.concatenating(device);
}

}  // namespace

void BitmapContext::drawImage(const Image& image, const Rect& rect) {
  if (!image.hasBitmap() || rect.isEmpty() || !rect.isFinite()) return;
  // The same standardized rect drives both the flip and the target rectangle.
  const Rect r = rect.standardized();
  QPainter& p = painter_->painter;
  if (!prepare(p, state_.clipPaths, upright(deviceTransform(), r))) return;
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.drawImage(QRectF(r.minX(), r.minY(), r.width(), r.height()), detail::uprightQImage(image));
}

void BitmapContext::drawText(const AttributedString& text, const Rect& rect) {
  // An infinite width or height means no limit; the origin must be a place.
  if (text.empty() || rect.isNull() || !std::isfinite(rect.origin.x) ||
      !std::isfinite(rect.origin.y) || std::isnan(rect.size.width) ||
      std::isnan(rect.size.height)) {
    return;
  }
  const Rect r = rect.standardized();
  QPainter& p = painter_->painter;
  if (!prepare(p, state_.clipPaths, upright(deviceTransform(), r))) return;
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  detail::drawAttributedString(p, text, r, style_);
}

void BitmapContext::drawTextLayout(const TextLayout& layout, Point origin) {
  if (layout.text().empty() || !std::isfinite(origin.x) || !std::isfinite(origin.y)) return;
  // A finite layout width is the box width. Otherwise the measured width is used, and a negative
  // result is clamped to 0.
  const double width =
      std::isfinite(layout.options().width) ? layout.options().width : layout.size().width;
  // This rect only places the upright flip; the text itself is positioned through origin.
  const Rect r(origin, Size{std::max(0.0, width), layout.size().height});
  QPainter& p = painter_->painter;
  if (!prepare(p, state_.clipPaths, upright(deviceTransform(), r))) return;
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  detail::drawTextLayout(p, layout, origin, style_);
}

Image BitmapContext::makeImage(double scale) const {
  auto bitmap = Bitmap::make(width_, height_);
  if (!bitmap) return Image();
  // Bitmap::make sizes its buffer at exactly width * height * 4 bytes, the amount create checked
  // that data_ holds.
  std::copy_n(data_, bitmap->bytes.size(), bitmap->bytes.data());
  return Image(std::move(bitmap), scale);
}

}  // namespace tz

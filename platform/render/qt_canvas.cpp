/*
 * Implements the drawing canvas with a QPainter on a target QImage, using a stack of layers whose
 * bottom entry paints the target itself. beginLayer pushes an offscreen picture covering the clip
 * and the declared bounds, grown by the reach of any blur or shadow. endLayer blurs that picture,
 * draws its shadow and composites it onto the layer below. Every drawing call goes to the top
 * layer's painter, whose transform already subtracts that layer's pixel origin. Each layer
 * records, per saved painter state, whether a non-rectangular clip applies.
 */
#include "render/detail/qt_canvas.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegion>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "graphics/detail/qt_bridge.h"
#include "render/detail/backdrop_memory.h"
#include "render/detail/canvas.h"
#include "render/detail/resampled_image.h"

namespace tz::render_support {
namespace {

QTransform toQt(const AffineTransform& t) { return detail::toQTransform(t); }

AffineTransform fromQt(const QTransform& t) {
  return {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
}

// This is the square root of the absolute determinant, one factor for how lengths scale: scale(2,
// 2) gives 2, scale(2, 8) gives 4, and a rotation alone gives 1.
double lengthScaleOf(const QTransform& t) {
  return std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
}

QRectF toQt(const Rect& rect) {
  const Rect r = rect.standardized();
  return {r.minX(), r.minY(), r.width(), r.height()};
}

// A paint with no gradient, or with a gradient that has no stops, gives a flat colour. Stop
// locations are clamped to 0...1 and a negative radial radius to 0.
QBrush brushOf(const Paint& paint) {
  if (!paint.gradient || paint.gradient->stops.empty()) return detail::toQColor(paint.color);
  const Gradient& g = *paint.gradient;
  auto withStops = [&](QGradient& gradient) {
    for (const Gradient::Stop& stop : g.stops) {
      gradient.setColorAt(std::clamp(stop.location, 0.0, 1.0), detail::toQColor(stop.color));
    }
  };
  if (g.kind == Gradient::Kind::radial) {
    QRadialGradient radial(QPointF(g.center.x, g.center.y), std::max(0.0, g.radius));
    withStops(radial);
    return radial;
  }
  QLinearGradient linear(QPointF(g.start.x, g.start.y), QPointF(g.end.x, g.end.y));
  withStops(linear);
  return linear;
}

// A value that is named but not returned, or that lies outside the enum, falls through to the
// style after the switch.
Qt::PenCapStyle toQt(LineCap cap) {
  switch (cap) {
    case LineCap::butt:
      return Qt::FlatCap;
    case LineCap::round:
      return Qt::RoundCap;
    case LineCap::square:
      break;
  }
  return Qt::SquareCap;
}

Qt::PenJoinStyle toQt(LineJoin join) {
  switch (join) {
    case LineJoin::miter:
      return Qt::MiterJoin;
    case LineJoin::round:
      return Qt::RoundJoin;
    case LineJoin::bevel:
      break;
  }
  return Qt::BevelJoin;
}

QPainter::CompositionMode toQt(CanvasBlendMode mode) {
  switch (mode) {
    case CanvasBlendMode::destinationOut:
      return QPainter::CompositionMode_DestinationOut;
    case CanvasBlendMode::destinationIn:
      return QPainter::CompositionMode_DestinationIn;
    case CanvasBlendMode::normal:
      break;
  }
  return QPainter::CompositionMode_SourceOver;
}

// Laid-out text kept until the text, its width or its style changes; texts
// not drawn for a while are dropped when the cache fills.
class TextLayoutCache {
 public:
  // The key hashes only the plain string, the width and the style. Texts that differ only in
  // attributes, or whose keys collide, share a bucket, so each candidate is compared in full. A
  // hit is stamped with the current generation. On a miss, a full cache is thinned first.
  std::shared_ptr<const detail::PreparedText> prepared(const AttributedString& text, double width,
                                                       UserInterfaceStyle style) {
    const std::size_t key = std::hash<std::string>()(text.string()) ^
                            (std::hash<double>()(width) * 31) ^ static_cast<std::size_t>(style);
    auto [first, last] = entries_.equal_range(key);
    for (auto it = first; it != last; ++it) {
      Entry& entry = it->second;
      if (entry.width == width && entry.style == style && entry.text == text) {
        entry.used = generation_;
        return entry.prepared;
      }
    }
    if (entries_.size() >= kCapacity) evictOld();
    auto prepared = detail::prepareAttributedString(text, width, style);
    entries_.emplace(key, Entry{text, width, style, prepared, generation_});
    return prepared;
  }

  // Called once per frame: entries unused since are the first to go.
  void nextGeneration() { ++generation_; }

 private:
  static constexpr std::size_t kCapacity = 2048;
  struct Entry {
    AttributedString text;
    double width;
    UserInterfaceStyle style;
    std::shared_ptr<const detail::PreparedText> prepared;
    std::uint64_t used;
  };

  void evictOld() {
    // Entries used in the last two generations are kept. At generation 10, keepFrom is 8, so
    // entries last used at generation 7 or earlier are dropped.
    const std::uint64_t keepFrom = generation_ > 2 ? generation_ - 2 : 0;
    std::erase_if(entries_, [&](const auto& item) { return item.second.used < keepFrom; });
    // If recent entries alone fill the cache, everything is dropped so the map never grows past
    // capacity.
    if (entries_.size() >= kCapacity) entries_.clear();
  }

  std::unordered_multimap<std::size_t, Entry> entries_;
  std::uint64_t generation_ = 0;
};

TextLayoutCache& textLayouts() {
  static TextLayoutCache cache;
  return cache;
}

// How far past the painted area a layer's pixels can reach what is shown: a
// blur spreads about one and a half radii.
int spread(double radius) { return static_cast<int>(std::ceil(std::max(0.0, radius) * 1.5)) + 2; }

}  // namespace

// The root's image points at the caller's target and its owned stays empty. A pushed layer owns
// its pixels.
struct QtCanvas::Layer {
  QImage owned;
  QImage* image = nullptr;
  QPoint origin;  // the layer's top-left in the target's pixels
  std::unique_ptr<QPainter> painter;
  LayerOptions options;
  // This is the painter transform of the layer below at the moment this layer began. It scales the
  // blur and shadow radii and maps the shadow offset into pixels.
  QTransform transformAtBegin;
  // Whether a clip other than rectangles applies, per saved state of the
  // painter (the last is the current one).
  std::vector<bool> shapedClip{false};
};

namespace {

// Only a path equal to a path holding just its bounding rectangle counts as a rectangle.
bool isRectangle(const QPainterPath& path) {
  QPainterPath box;
  box.addRect(path.boundingRect());
  return path == box;
}

}  // namespace

// The region clip is set before the transform, so it is in device pixels. A canvas made on the
// interface thread starts a new text cache generation.
QtCanvas::QtCanvas(QImage& target, const AffineTransform& toDevice, const QRect* region) {
  auto root = std::make_unique<Layer>();
  root->image = &target;
  root->painter = std::make_unique<QPainter>(&target);
  prepare(*root->painter);
  if (region != nullptr) root->painter->setClipRect(*region);
  root->painter->setTransform(toQt(toDevice));
  layers_.push_back(std::move(root));
  if (onInterfaceThread()) {
    textLayouts().nextGeneration();
  }
}

QtCanvas::QtCanvas(QImage& target, const AffineTransform& toDevice, const QRegion& region)
    : QtCanvas(target, toDevice) {
  QPainter& root = *layers_.front()->painter;
  const QTransform transform = root.transform();
  root.resetTransform();
  root.setClipRegion(region);
  root.setTransform(transform);
}

QtCanvas::~QtCanvas() {
  while (layers_.size() > 1) endLayer();
}

QPainter& QtCanvas::painter() const { return *layers_.back()->painter; }

// The shaped-clip flag is pushed along with the painter state, so a clip set after save is
// forgotten by restore.
void QtCanvas::save() {
  painter().save();
  std::vector<bool>& shaped = layers_.back()->shapedClip;
  shaped.push_back(shaped.back());
}

void QtCanvas::restore() {
  painter().restore();
  std::vector<bool>& shaped = layers_.back()->shapedClip;
  if (shaped.size() > 1) shaped.pop_back();
}

void QtCanvas::concat(const AffineTransform& transform) {
  // Qt multiplies row vectors, so points go through transform first and then through the transform
  // already set.
  painter().setTransform(toQt(transform) * painter().transform());
}

// A layer's painter is shifted by minus its area, and its origin is the sum of those areas down
// the stack, so adding the origin back gives the root's mapping. For example, with an area at (40,
// 10), user (0, 0) lands at pixel (-40, -10) and is reported as (0, 0).
AffineTransform QtCanvas::transform() const {
  const Layer& layer = *layers_.back();
  return fromQt(layer.painter->transform() *
                QTransform::fromTranslate(layer.origin.x(), layer.origin.y()));
}

void QtCanvas::clipToRect(const Rect& rect) {
  QPainterPath path;
  if (!rect.isNull() && rect.isFinite()) path.addRect(toQt(rect));
  clipTo(painter(), path);
}

void QtCanvas::clipToPath(const Path& path) {
  const QPainterPath shape = detail::toQPainterPath(path);
  clipTo(painter(), shape);
  // The flag belongs to the current saved state and stays set until the matching restore.
  // Rectangles never set it.
  if (!isRectangle(shape)) layers_.back()->shapedClip.back() = true;
}

// The result is in user coordinates: the layer's whole picture mapped back through the inverse
// transform, then cut to the clip's bounding rect. An empty result gives an empty Rect.
Rect QtCanvas::clipBounds() const {
  const Layer& layer = *layers_.back();
  QPainter& p = *layer.painter;
  const QTransform inverse = p.transform().inverted();
  QRectF bounds = inverse.mapRect(QRectF(layer.image->rect()));
  if (p.hasClipping()) bounds = bounds.intersected(p.clipBoundingRect());
  if (bounds.isEmpty()) return {};
  return {bounds.x(), bounds.y(), bounds.width(), bounds.height()};
}

void QtCanvas::setAlpha(double alpha) {
  // Alphas multiply, so 0.5 set twice gives 0.25 until restore.
  painter().setOpacity(painter().opacity() * std::clamp(alpha, 0.0, 1.0));
}

void QtCanvas::fillPath(const Path& path, const Paint& paint) {
  if (path.isEmpty()) return;
  painter().fillPath(detail::toQPainterPath(path), brushOf(paint));
}

void QtCanvas::strokePath(const Path& path, const Paint& paint, const StrokeStyle& style) {
  // Written as !(x > 0) so that a NaN line width draws nothing, as zero and negative widths do.
  if (path.isEmpty() || !(style.lineWidth > 0)) return;
  QPen pen(brushOf(paint), style.lineWidth, Qt::SolidLine, toQt(style.cap), toQt(style.join));
  painter().strokePath(detail::toQPainterPath(path), pen);
}

void QtCanvas::drawImage(const Image& image, const Rect& rect, const ImageDrawOptions& options) {
  if (!image.hasBitmap() || rect.isEmpty() || !rect.isFinite() || !(options.opacity > 0)) return;
  const QImage pixels = options.tint ? tinted(image, *options.tint) : uprightPixels(image);
  QPainter& p = painter();
  const double opacity = p.opacity();
  if (options.opacity < 1) p.setOpacity(opacity * options.opacity);
  QRectF source(pixels.rect());
  // The source rect is in points and becomes pixels through the image's scale. At scale 2, (10, 0,
  // 20, 20) reads pixels (20, 0, 40, 40).
  if (options.source) {
    const double s = image.scale();
    const Rect src = options.source->standardized();
    source = QRectF(src.minX() * s, src.minY() * s, src.width() * s, src.height() * s);
  }
  // The whole surface, in the pixels of the layer drawn on.
  const QRect surface = layers_.front()->image->rect().translated(-layers_.back()->origin);
  drawImageStably(p, pixels, {image.bitmap(), image.orientation(), options.tint}, toQt(rect),
                  source, surface, layers_.back()->shapedClip.back());
  p.setOpacity(opacity);
}

void QtCanvas::drawText(const AttributedString& text, const Rect& rect, UserInterfaceStyle style) {
  if (text.empty()) return;
  // The cache belongs to the interface thread; drawing elsewhere lays out anew.
  const auto prepared = onInterfaceThread()
                            ? textLayouts().prepared(text, rect.width(), style)
                            : detail::prepareAttributedString(text, rect.width(), style);
  // The text is laid out to the rect's width and drawn from its origin. Its height is not used.
  detail::drawPreparedText(painter(), *prepared, rect.origin);
}

void QtCanvas::drawTextLayout(const TextLayout& layout, Point origin, UserInterfaceStyle style) {
  detail::drawTextLayout(painter(), layout, origin, style);
}

void QtCanvas::beginLayer(const LayerOptions& options) {
  const Layer& current = *layers_.back();
  QPainter& p = *current.painter;
  const double scale = lengthScaleOf(p.transform());
  // How far a blur or shadow reaches past what is painted (pixels).
  int margin = 0;
  // For example, a blur of 4 at scale 2 gives spread(8) = 12 + 2 = 14 pixels.
  if (options.blurRadius > 0) margin = spread(options.blurRadius * scale);
  if (options.shadow) {
    const double offset =
        std::max(std::abs(options.shadow->offset.width), std::abs(options.shadow->offset.height));
    // A shadow reaches its blur spread plus its largest offset. Radius 3 and offset (2, -5) at
    // scale 2 give 11 + 10 = 21 pixels.
    margin = std::max(margin, spread(options.shadow->radius * scale) +
                                  static_cast<int>(std::ceil(offset * scale)));
  }
  // The picture covers the clip and what is drawn, each grown by that reach.
  QRect area = current.image->rect();
  if (p.hasClipping()) {
    area = p.transform()
               .mapRect(p.clipBoundingRect())
               .toAlignedRect()
               .adjusted(-margin, -margin, margin, margin)
               .intersected(area);
  }
  if (options.bounds) {
    const Rect drawn = options.bounds->standardized();
    // Null or non-finite bounds give an empty rect, and so an empty area. Drawn bounds are grown
    // by one pixel more than the margin.
    const QRect pixels = drawn.isNull() || !drawn.isFinite()
                             ? QRect()
                             : p.transform()
                                   .mapRect(toQt(drawn))
                                   .toAlignedRect()
                                   .adjusted(-margin - 1, -margin - 1, margin + 1, margin + 1);
    area = area.intersected(pixels);
  }
  auto layer = std::make_unique<Layer>();
  // The picture is at least 1 by 1 pixel, even when the area is empty.
  layer->owned = makeCanvas(std::max(1, area.width()), std::max(1, area.height()));
  layer->image = &layer->owned;
  layer->origin = current.origin + area.topLeft();
  layer->options = options;
  layer->transformAtBegin = p.transform();
  layer->painter = std::make_unique<QPainter>(layer->image);
  prepare(*layer->painter);
  layer->painter->setTransform(p.transform() *
                               QTransform::fromTranslate(-area.left(), -area.top()));
  layers_.push_back(std::move(layer));
}

// Does nothing on the root. The painter is ended before the pixels are blurred or read.
void QtCanvas::endLayer() {
  if (layers_.size() < 2) return;
  std::unique_ptr<Layer> layer = std::move(layers_.back());
  layers_.pop_back();
  layer->painter->end();
  const LayerOptions& options = layer->options;
  const double scale = lengthScaleOf(layer->transformAtBegin);
  if (options.blurRadius > 0) blur(*layer->image, options.blurRadius * scale);
  const Layer& below = *layers_.back();
  QPainter& p = *below.painter;
  // Both origins are in target pixels, so their difference places the picture on the layer below
  // once its transform is reset.
  const QPoint offset = layer->origin - below.origin;
  p.save();
  p.resetTransform();
  // The layer's opacity multiplies the opacity already set below. save and restore put that
  // painter back afterwards.
  p.setOpacity(p.opacity() * std::clamp(options.opacity, 0.0, 1.0));
  if (options.shadow) {
    QPoint origin;
    const QImage shadow = shadowOf(*layer->image, options.shadow->color,
                                   std::max(0.0, options.shadow->radius) * scale, origin);
    if (!shadow.isNull()) {
      // The offset is a length in the coordinates the layer began in.
      const QTransform& t = layer->transformAtBegin;
      const double dx = options.shadow->offset.width;
      const double dy = options.shadow->offset.height;
      // Only the linear part maps the offset: at scale 2, an offset of (3, 4) shifts the shadow by
      // (6, 8) pixels.
      const QPointF shift(t.m11() * dx + t.m21() * dy, t.m12() * dx + t.m22() * dy);
      // The shadow is drawn before the blend mode is set, and the layer is drawn over it.
      p.drawImage(QPointF(origin + offset) + shift, shadow);
    }
  }
  p.setCompositionMode(toQt(options.blendMode));
  p.drawImage(offset, *layer->image);
  p.restore();
}

// area is the shape's bounds in this layer's pixels. part is the clip's bounds, or area when there
// is no clip.
void QtCanvas::drawBackdropBlur(const Path& shape, double radius) {
  const Layer& layer = *layers_.back();
  QPainter& p = *layer.painter;
  const QPainterPath path = detail::toQPainterPath(shape);
  const QRect area =
      p.transform().map(path).boundingRect().toAlignedRect().intersected(layer.image->rect());
  if (area.isEmpty()) return;
  // Only what may be painted is blurred.
  const QRect part =
      p.hasClipping() ? p.transform().mapRect(p.clipBoundingRect()).toAlignedRect() : area;
  const double deviceRadius = radius * lengthScaleOf(p.transform());
  QRect read;
  QImage blurred;
  // The backdrop memory produces the blur only on the root layer. Elsewhere the blur is made
  // directly and the memory is told which target pixels were read.
  if (backdropMemory_ != nullptr && layers_.size() == 1) {
    blurred =
        backdropMemory_->blurredPart(*layer.image, layer.origin, area, part, deviceRadius, &read);
  } else {
    blurred = backdropBlurPart(*layer.image, area, part, deviceRadius, &read);
    if (backdropMemory_ != nullptr) {
      backdropMemory_->readOnLayer(area.translated(layer.origin), read.translated(layer.origin));
    }
  }
  backdropPixelsRead_ += double(read.width()) * read.height();
  if (blurred.isNull()) return;
  p.save();
  clipTo(p, path);
  p.resetTransform();
  // The blur is drawn untransformed at the top-left of where part meets area, clipped to the
  // shape.
  p.drawImage(part.intersected(area).topLeft(), blurred);
  p.restore();
}

}  // namespace tz::render_support

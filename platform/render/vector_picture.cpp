/*
 * Rasterizes a layered vector picture at `size` and `scale`, fitted inside with its aspect ratio
 * kept and centred. Each layer is painted alone on a transparent copy of the canvas, then blurred
 * if asked. It is then composited at its clamped opacity, so a blur never spreads into other
 * layers. Paints choose the primary colour, the secondary colour (falling back to primary), or a
 * fixed colour.
 */
#include "render/vector_picture.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "foundation/error.h"
#include "graphics/detail/qt_bridge.h"
#include "render/detail/canvas.h"

namespace tz {
namespace {

using namespace render_support;

std::optional<QColor> paintColor(const VectorPaint& paint, const Color& primary,
                                 const std::optional<Color>& secondary) {
  switch (paint.kind) {
    case VectorPaint::Kind::none:
      return std::nullopt;
    case VectorPaint::Kind::primary:
      return detail::toQColor(primary);
    case VectorPaint::Kind::secondary:
      return detail::toQColor(secondary.value_or(primary));
    case VectorPaint::Kind::fixed:
      return detail::toQColor(paint.color);
  }
  // Reached only for a kind outside the enum, which paints nothing.
  return std::nullopt;
}

Qt::PenCapStyle toQt(VectorLineCap cap) {
  switch (cap) {
    case VectorLineCap::round:
      return Qt::RoundCap;
    case VectorLineCap::square:
      return Qt::SquareCap;
    case VectorLineCap::butt:
      break;
  }
  return Qt::FlatCap;
}

Qt::PenJoinStyle toQt(VectorLineJoin join) {
  switch (join) {
    case VectorLineJoin::round:
      return Qt::RoundJoin;
    case VectorLineJoin::bevel:
      return Qt::BevelJoin;
    case VectorLineJoin::miter:
      break;
  }
  return Qt::MiterJoin;
}

// Paints the layer's fill and stroke with `painter` as it is set up.
void paintLayer(QPainter& painter, const VectorLayer& layer, const std::optional<QColor>& fill,
                const std::optional<QColor>& stroke) {
  QPainterPath path = tz::detail::toQPainterPath(layer.path);
  path.setFillRule(layer.evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
  // The fill is drawn before the stroke, and a stroke with no positive width is skipped.
  if (fill) painter.fillPath(path, *fill);
  if (stroke && layer.lineWidth > 0) {
    QPen pen(*stroke, layer.lineWidth);
    pen.setCapStyle(toQt(layer.lineCap));
    pen.setJoinStyle(toQt(layer.lineJoin));
    painter.strokePath(path, pen);
  }
}

}  // namespace

std::optional<Image> renderVectorPicture(const VectorPicture& picture, const Size& size,
                                         double scale, const Color& primary,
                                         std::optional<Color> secondary) {
  // A non-positive or NaN picture size gives no image, and so does a canvas that cannot be made.
  if (!(picture.size.width > 0) || !(picture.size.height > 0)) return std::nullopt;
  QImage canvas;
  try {
    canvas = snapshotCanvas(size, scale);
  } catch (const Error&) {
    return std::nullopt;
  }
  // For example, a 20x10 picture in a 30x30 size gives fit 1.5. It is drawn 30x15 and offset (0,
  // 7.5), then scaled to pixels.
  const double fit = std::min(size.width / picture.size.width, size.height / picture.size.height);
  QTransform toPixels;
  // Each call acts before the previous ones: points are scaled by fit, then offset, then scaled by
  // scale.
  toPixels.scale(scale, scale);
  toPixels.translate((size.width - picture.size.width * fit) / 2,
                     (size.height - picture.size.height * fit) / 2);
  toPixels.scale(fit, fit);
  // Without a secondary colour, knockout layers erase what lies below instead of painting.
  const bool oneColour = !secondary.has_value();

  QPainter painter(&canvas);
  prepare(painter);
  for (const VectorLayer& layer : picture.layers) {
    const double opacity = std::clamp(layer.opacity, 0.0, 1.0);
    // A zero or NaN opacity skips the layer.
    if (!(opacity > 0)) continue;
    const auto fill = paintColor(layer.fill, primary, secondary);
    const auto stroke = paintColor(layer.stroke, primary, secondary);
    const bool erases = layer.knockout && oneColour;
    // A layer drawn apart, so that its blur touches only itself.
    QImage piece = canvas.copy();
    piece.fill(Qt::transparent);
    {
      QPainter piecePainter(&piece);
      prepare(piecePainter);
      piecePainter.setTransform(toPixels);
      paintLayer(piecePainter, layer, fill, stroke);
    }
    // The blur radius is in picture units, turned into pixels by fit and scale.
    if (layer.blur > 0) blur(piece, layer.blur * fit * scale);
    painter.setOpacity(opacity);
    painter.setCompositionMode(erases ? QPainter::CompositionMode_DestinationOut
                                      : QPainter::CompositionMode_SourceOver);
    // Opacity and composition mode are set afresh for each layer, so none carries over to the
    // next.
    painter.drawImage(QPoint(0, 0), piece);
  }
  painter.end();
  return toImage(canvas, scale);
}

}  // namespace tz

#include "render/view_snapshot.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "foundation/error.h"
#include "foundation/file_manager.h"
#include "graphics/detail/qt_bridge.h"
#include "render/detail/canvas.h"
#include "render/detail/graph_drawing.h"
#include "render/detail/view_canvas.h"
#include "render/detail/view_contents.h"
#include "swiftui/hosting_controller.h"
#include "uikit/visual_effect_view.h"

namespace tz {
namespace {

using namespace render_support;

QTransform toQt(const AffineTransform& t) { return detail::toQTransform(t); }

// From a view's bounds coordinates to its superview's bounds coordinates.
AffineTransform transformToSuperview(const UIView& view) {
  const Rect b = view.presentationBounds();
  const Point c = view.presentationCenter();
  return AffineTransform::translation(-b.midX(), -b.midY())
      .concatenating(view.presentationTransform())
      .concatenating(view.layer().presentationTransform().affine())
      .concatenating(AffineTransform::translation(c.x, c.y));
}

// How much the transform enlarges lengths, on average over both axes.
double lengthScale(const QTransform& t) {
  return std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
}

class ViewPainter {
 public:
  explicit ViewPainter(double scale) : scale_(scale) {}

  void drawRoot(const UIView& root, QImage& canvas) {
    const Rect b = root.presentationBounds();
    const QTransform toDevice = toQt(AffineTransform::translation(-b.minX(), -b.minY())
                                         .concatenating(AffineTransform::scale(scale_, scale_)));
    QPainter painter(&canvas);
    prepare(painter);
    drawView(root, toDevice, root.traitCollection().userInterfaceStyle, painter, canvas, true);
  }

 private:
  // Draws the view with `toDevice` mapping its bounds coordinates to pixels.
  void drawView(const UIView& view, const QTransform& toDevice, UserInterfaceStyle style,
                QPainter& painter, QImage& target, bool isRoot) {
    if (view.isHidden() && !isRoot) return;
    const double alpha = std::clamp(view.presentationAlpha(), 0.0, 1.0);
    if (!(alpha > 0)) return;
    const CALayer& layer = view.layer();
    const bool shadow = layer.shadowOpacity > 0 && !layer.masksToBounds;
    // Alpha applies to the view and its subviews as one picture.
    const bool group = shadow || (alpha < 1 && !view.subviews().empty());
    painter.save();
    if (!group) {
      painter.setOpacity(painter.opacity() * alpha);
      drawViewAndSubviews(view, toDevice, style, painter, target);
      painter.restore();
      return;
    }
    QImage picture = makeCanvas(target.width(), target.height());
    {
      QPainter groupPainter(&picture);
      prepare(groupPainter);
      drawViewAndSubviews(view, toDevice, style, groupPainter, picture);
    }
    painter.resetTransform();
    painter.setOpacity(painter.opacity() * alpha);
    if (shadow) drawShadow(layer, toDevice, style, picture, painter);
    painter.drawImage(QPoint(0, 0), picture);
    painter.restore();
  }

  void drawShadow(const CALayer& layer, const QTransform& toDevice, UserInterfaceStyle style,
                  const QImage& picture, QPainter& painter) {
    Color color = layer.shadowColor.value_or(Color::black()).resolved(style);
    color = color.withAlphaComponent(color.alpha() * std::clamp(layer.shadowOpacity, 0.0, 1.0));
    const double radius = std::max(0.0, layer.shadowRadius) * lengthScale(toDevice);
    QPoint origin;
    const QImage shadow = shadowOf(picture, color, radius, origin);
    if (shadow.isNull()) return;
    // The offset is a length in the layer's own coordinates.
    const double dx = layer.shadowOffset.width;
    const double dy = layer.shadowOffset.height;
    const QPointF offset(toDevice.m11() * dx + toDevice.m21() * dy,
                         toDevice.m12() * dx + toDevice.m22() * dy);
    painter.drawImage(QPointF(origin) + offset, shadow);
  }

  void drawViewAndSubviews(const UIView& view, const QTransform& toDevice, UserInterfaceStyle style,
                           QPainter& painter, QImage& target) {
    const CALayer& layer = view.layer();
    const Rect bounds = view.presentationBounds();
    const QPainterPath shape = roundedRect(bounds, layer.cornerRadius);
    painter.setTransform(toDevice);
    if (layer.masksToBounds) clipTo(painter, shape);

    if (const auto* effectView = dynamic_cast<const UIVisualEffectView*>(&view)) {
      drawBackdrop(*effectView, shape, toDevice, style, painter, target);
    }
    if (auto background = view.presentationBackgroundColor()) {
      painter.fillPath(shape, detail::toQColor(background->resolved(style)));
    }
    drawViewContents(painter, view, style);
    if (const auto* hosting = dynamic_cast<const UIHostingView*>(&view)) {
      // Declarative content in the view's coordinates, under its subviews.
      painter.save();
      drawGraph(hosting->graph(), toDevice, painter, target);
      painter.restore();
      painter.setTransform(toDevice);
    }
    for (const auto& sublayer : layer.sublayers()) {
      if (sublayer) drawLayer(*sublayer, toDevice, style, painter);
    }
    for (const auto& subview : view.subviews()) {
      if (!subview) continue;
      const UserInterfaceStyle childStyle =
          subview->overrideUserInterfaceStyle() != UserInterfaceStyle::unspecified
              ? subview->overrideUserInterfaceStyle()
              : style;
      drawView(*subview, toQt(transformToSuperview(*subview)) * toDevice, childStyle, painter,
               target, false);
    }
    painter.setTransform(toDevice);
    drawBorder(layer, bounds, style, painter);
  }

  static void drawBorder(const CALayer& layer, const Rect& bounds, UserInterfaceStyle style,
                         QPainter& painter) {
    const double width = layer.borderWidth;
    if (!(width > 0) || !std::isfinite(width)) return;
    // The border lies inside the bounds.
    const Rect inner = bounds.insetBy(width / 2, width / 2);
    if (inner.isNull()) return;
    QPen pen(detail::toQColor(layer.borderColor.resolved(style)));
    pen.setWidthF(width);
    painter.strokePath(roundedRect(inner, std::max(0.0, layer.cornerRadius - width / 2)), pen);
  }

  // A plain layer added to a view's layer: background, corners, border and
  // its own sublayers.
  void drawLayer(const CALayer& layer, const QTransform& parentToDevice, UserInterfaceStyle style,
                 QPainter& painter) {
    if (layer.isHidden || !(layer.opacity > 0)) return;
    const QTransform toDevice =
        toQt(AffineTransform::translation(-layer.bounds.midX(), -layer.bounds.midY())
                 .concatenating(layer.presentationTransform().affine())
                 .concatenating(AffineTransform::translation(layer.position.x, layer.position.y))) *
        parentToDevice;
    painter.save();
    painter.setOpacity(painter.opacity() * std::min(1.0, layer.opacity));
    painter.setTransform(toDevice);
    const QPainterPath shape = roundedRect(layer.bounds, layer.cornerRadius);
    if (layer.masksToBounds) clipTo(painter, shape);
    if (layer.backgroundColor) {
      painter.fillPath(shape, detail::toQColor(layer.backgroundColor->resolved(style)));
    }
    for (const auto& sublayer : layer.sublayers()) {
      if (sublayer) drawLayer(*sublayer, toDevice, style, painter);
    }
    painter.setTransform(toDevice);
    drawBorder(layer, layer.bounds, style, painter);
    painter.restore();
  }

  // What lies beneath a blur view, blurred and tinted, inside its shape.
  void drawBackdrop(const UIVisualEffectView& view, const QPainterPath& shape,
                    const QTransform& toDevice, UserInterfaceStyle style, QPainter& painter,
                    const QImage& target) {
    const double strength = std::clamp(view.effectStrength(), 0.0, 1.0);
    if (!view.effect() || !(strength > 0)) return;
    const QRect area =
        toDevice.map(shape).boundingRect().toAlignedRect().intersected(target.rect());
    if (area.isEmpty()) return;
    QImage beneath = target.copy(area);
    blur(beneath, view.effect()->radius() * strength * lengthScale(toDevice));
    painter.save();
    clipTo(painter, shape);
    painter.resetTransform();
    painter.drawImage(area.topLeft(), beneath);
    painter.setTransform(toDevice);
    Color tint = blurTint(*view.effect(), style);
    tint = tint.withAlphaComponent(tint.alpha() * strength);
    painter.fillPath(shape, detail::toQColor(tint));
    painter.restore();
  }

  double scale_;
};

}  // namespace

QImage render_support::renderViewCanvas(UIView& view, double scale) {
  view.layoutIfNeeded();
  QImage canvas = snapshotCanvas(view.presentationBounds().size, scale);
  ViewPainter(scale).drawRoot(view, canvas);
  return canvas;
}

Image renderViewToImage(UIView& view, double scale) {
  return toImage(renderViewCanvas(view, scale), scale);
}

Data renderViewToPNG(UIView& view, double scale) { return pngBytes(renderViewCanvas(view, scale)); }

void renderWindowToFile(UIWindow& window, const std::filesystem::path& path,
                        std::optional<double> scale) {
  const double pixelsPerPoint = scale.value_or(window.traitCollection().displayScale);
  FileManager::writeAtomically(path, renderViewToPNG(window, pixelsPerPoint));
}

}  // namespace tz

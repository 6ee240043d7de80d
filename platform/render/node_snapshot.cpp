#include "render/node_snapshot.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <limits>

#include "graphics/detail/qt_bridge.h"
#include "render/detail/canvas.h"
#include "render/detail/graph_drawing.h"
#include "render/detail/text_drawing.h"
#include "render/detail/text_fitting.h"
#include "render/named_images.h"

namespace tz {
namespace {

using namespace render_support;
using ui::DrawKind;
using ui::Node;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

double lengthScale(const QTransform& t) {
  return std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
}

TextAlignment toTextAlignment(ui::TextAlignmentMode mode) {
  switch (mode) {
    case ui::TextAlignmentMode::center:
      return TextAlignment::center;
    case ui::TextAlignmentMode::trailing:
      return TextAlignment::right;
    case ui::TextAlignmentMode::leading:
      break;
  }
  return TextAlignment::left;
}

QPainter::CompositionMode compositionMode(ui::BlendMode mode) {
  switch (mode) {
    case ui::BlendMode::destinationOut:
      return QPainter::CompositionMode_DestinationOut;
    case ui::BlendMode::normal:
      break;
  }
  return QPainter::CompositionMode_SourceOver;
}

class NodePainter {
 public:
  explicit NodePainter(UserInterfaceStyle style) : style_(style) {}

  void drawRoot(const Node& root, const QTransform& toDevice, QPainter& painter, QImage& target) {
    painter.save();
    drawNode(root, toDevice, painter, target);
    painter.restore();
  }

 private:
  QColor color(const Color& c) const { return detail::toQColor(c.resolved(style_)); }

  void drawNode(const Node& node, const QTransform& parentToDevice, QPainter& painter,
                QImage& target) {
    if (node.hidden) return;
    const double opacity = std::clamp(node.opacity, 0.0, 1.0);
    if (!(opacity > 0)) return;
    QTransform toDevice = parentToDevice;
    if (node.scale.width != 1 || node.scale.height != 1) {
      const double ax = node.frame.minX() + node.scaleAnchor.x * node.frame.width();
      const double ay = node.frame.minY() + node.scaleAnchor.y * node.frame.height();
      toDevice = QTransform::fromTranslate(-ax, -ay) *
                 QTransform::fromScale(node.scale.width, node.scale.height) *
                 QTransform::fromTranslate(ax, ay) * parentToDevice;
    }
    if (node.rotation != 0) {
      const double ax = node.frame.minX() + node.rotationAnchor.x * node.frame.width();
      const double ay = node.frame.minY() + node.rotationAnchor.y * node.frame.height();
      QTransform turn;
      turn.rotateRadians(node.rotation);
      toDevice =
          QTransform::fromTranslate(-ax, -ay) * turn * QTransform::fromTranslate(ax, ay) * toDevice;
    }
    const bool blurs = node.blurRadius > 0;
    const bool blends = node.blendMode != ui::BlendMode::normal;
    const bool group = blurs || blends || node.mask || (opacity < 1 && !node.children.empty());
    painter.save();
    if (!group) {
      painter.setOpacity(painter.opacity() * opacity);
      drawNodeAndChildren(node, toDevice, painter, target);
      painter.restore();
      return;
    }
    QImage picture = makeCanvas(target.width(), target.height());
    {
      QPainter groupPainter(&picture);
      prepare(groupPainter);
      drawNodeAndChildren(node, toDevice, groupPainter, picture);
      if (blurs) {
        groupPainter.end();
        blur(picture, node.blurRadius * lengthScale(toDevice));
      }
    }
    if (node.mask) {
      // Keeps the content where the mask paints.
      QImage mask = makeCanvas(target.width(), target.height());
      {
        QPainter maskPainter(&mask);
        prepare(maskPainter);
        drawNode(*node.mask, toDevice, maskPainter, mask);
      }
      QPainter combine(&picture);
      combine.setCompositionMode(QPainter::CompositionMode_DestinationIn);
      combine.drawImage(QPoint(0, 0), mask);
    }
    painter.resetTransform();
    painter.setOpacity(painter.opacity() * opacity);
    // A blend mode acts on what lies below in the same canvas (a mask's or a
    // group's, else the target).
    painter.setCompositionMode(compositionMode(node.blendMode));
    painter.drawImage(QPoint(0, 0), picture);
    painter.restore();
  }

  void drawNodeAndChildren(const Node& node, const QTransform& toDevice, QPainter& painter,
                           QImage& target) {
    painter.setTransform(toDevice);
    if (node.clipsToBounds) clipTo(painter, roundedRect(node.frame, 0));
    if (node.clipPath) clipTo(painter, tz::detail::toQPainterPath(*node.clipPath));
    drawOwn(node, painter);
    for (const auto& child : node.children) {
      if (child) drawNode(*child, toDevice, painter, target);
    }
  }

  void drawOwn(const Node& node, QPainter& painter) {
    switch (node.draw) {
      case DrawKind::none:
      case DrawKind::hosted:  // the embedded platform view draws itself
        return;
      case DrawKind::text:
        if (drawLaidOutText(node, painter, style_)) return;
        drawText(node, node.text, node.foregroundColor, painter);
        return;
      case DrawKind::image:
        drawImage(node, painter);
        return;
      case DrawKind::shape:
        drawShape(node, painter);
        return;
      case DrawKind::textInput:
        drawLaidOutText(node, painter, style_);
        return;
      case DrawKind::toggle:
        drawToggle(node, painter);
        return;
      case DrawKind::progress:
        drawProgress(node, painter);
        return;
    }
  }

  QBrush brush(const ui::Fill& fill, const Rect& frame) const {
    if (fill.kind == ui::Fill::Kind::color || fill.stops.empty()) return color(fill.color);
    QLinearGradient gradient(
        frame.minX() + fill.start.x * frame.width(), frame.minY() + fill.start.y * frame.height(),
        frame.minX() + fill.end.x * frame.width(), frame.minY() + fill.end.y * frame.height());
    for (const ui::GradientStop& stop : fill.stops) {
      gradient.setColorAt(std::clamp(stop.location, 0.0, 1.0), color(stop.color));
    }
    return gradient;
  }

  void drawShape(const Node& node, QPainter& painter) {
    const QPainterPath path = node.path.isEmpty() ? roundedRect(node.frame, node.cornerRadius)
                                                  : tz::detail::toQPainterPath(node.path);
    if (node.fill) painter.fillPath(path, brush(*node.fill, node.frame));
    if (node.stroke && node.stroke->lineWidth > 0) {
      QPen pen(brush(node.stroke->fill, node.frame), node.stroke->lineWidth);
      painter.strokePath(path, pen);
    }
  }

  void drawText(const Node& node, const std::string& text, const Color& foreground,
                QPainter& painter) {
    if (text.empty()) return;
    TextAttributes attributes;
    attributes.font = node.font;
    attributes.foregroundColor = foreground;
    attributes.paragraphStyle = ParagraphStyle{toTextAlignment(node.textAlignment), 0};
    AttributedString string(text, attributes);
    const double width = std::max(0.0, node.frame.width());
    if (node.lineLimit && *node.lineLimit > 0) {
      const double limit = node.lineLimit.value() *
                           detail::layoutSize(AttributedString("X", attributes), kInfinity).height;
      string = truncated(string, NSLineBreakMode::byTruncatingTail, [&](const auto& candidate) {
        return detail::layoutSize(candidate, width).height <= limit + 0.5;
      });
    }
    const Size size = detail::layoutSize(string, width);
    const double y = node.frame.minY() + std::max(0.0, (node.frame.height() - size.height) / 2);
    painter.save();
    clipTo(painter, roundedRect(node.frame.insetBy(-1, -1), 0));
    detail::drawAttributedString(painter, string, Rect(node.frame.minX(), y, width, kInfinity),
                                 style_);
    painter.restore();
  }

  void drawImage(const Node& node, QPainter& painter) {
    const Rect frame = node.frame;
    if (frame.isEmpty() || !frame.isFinite()) return;
    std::optional<Image> image = node.image;
    if (!image || !image->hasBitmap()) {
      image = resolveNamedImage({node.imageName, node.isSymbol, frame.size,
                                 lengthScale(painter.transform()),
                                 node.foregroundColor.resolved(style_)});
    }
    if (!image || !image->hasBitmap()) return;
    Rect target = frame;
    const Size natural = image->size();
    if (node.isSymbol && natural.width > 0 && natural.height > 0) {
      // Symbols keep their proportions, centred in their room.
      const double s = std::min(frame.width() / natural.width, frame.height() / natural.height);
      target = {frame.midX() - natural.width * s / 2, frame.midY() - natural.height * s / 2,
                natural.width * s, natural.height * s};
    } else if (!node.resizable) {
      target = {frame.midX() - natural.width / 2, frame.midY() - natural.height / 2, natural.width,
                natural.height};
    }
    const QImage pixels = node.isSymbol ? tinted(*image, node.foregroundColor.resolved(style_))
                                        : uprightPixels(*image);
    painter.drawImage(QRectF(target.minX(), target.minY(), target.width(), target.height()),
                      pixels);
  }

  void drawToggle(const Node& node, QPainter& painter) {
    const Rect frame = node.frame;
    const double radius = std::min(frame.width(), frame.height()) / 2;
    if (node.fill) painter.fillPath(roundedRect(frame, radius), brush(*node.fill, frame));
    const double inset = 2;
    const double knob = std::max(0.0, frame.height() - 2 * inset);
    const double x = node.isOn ? frame.maxX() - inset - knob : frame.minX() + inset;
    QPainterPath circle;
    circle.addEllipse(QRectF(x, frame.minY() + inset, knob, knob));
    painter.fillPath(circle.translated(0, 1), QColor(0, 0, 0, 30));
    painter.fillPath(circle, Qt::white);
  }

  void drawProgress(const Node& node, QPainter& painter) {
    const Rect frame = node.frame;
    const QColor tint = color(node.foregroundColor);
    if (node.progress) {
      const double height = std::min(frame.height(), 4.0);
      const Rect track{frame.minX(), frame.midY() - height / 2, frame.width(), height};
      painter.fillPath(roundedRect(track, height / 2),
                       color(Color(120 / 255.0, 120 / 255.0, 128 / 255.0, 0.2)));
      Rect done = track;
      done.size.width = track.width() * std::clamp(*node.progress, 0.0, 1.0);
      if (done.size.width > 0) painter.fillPath(roundedRect(done, height / 2), tint);
      return;
    }
    // The spinning wheel, drawn at rest.
    const double radius = std::min(frame.width(), frame.height()) / 2;
    if (radius <= 0) return;
    painter.save();
    painter.translate(frame.midX(), frame.midY());
    QPen pen(tint);
    pen.setWidthF(radius * 0.22);
    pen.setCapStyle(Qt::RoundCap);
    constexpr int kSpokes = 8;
    for (int i = 0; i < kSpokes; ++i) {
      QColor faded = tint;
      faded.setAlphaF(tint.alphaF() * static_cast<float>(1.0 - 0.1 * i));
      pen.setColor(faded);
      painter.setPen(pen);
      painter.drawLine(QPointF(0, -radius * 0.5), QPointF(0, -radius * 0.9));
      painter.rotate(-360.0 / kSpokes);
    }
    painter.restore();
  }

  UserInterfaceStyle style_;
};

UserInterfaceStyle toStyle(ui::ColorScheme scheme) {
  return scheme == ui::ColorScheme::dark ? UserInterfaceStyle::dark : UserInterfaceStyle::light;
}

}  // namespace

void render_support::drawGraph(const ui::ViewGraph& graph, const QTransform& toDevice,
                               QPainter& painter, QImage& target) {
  NodePainter nodes(toStyle(graph.environment().colorScheme));
  for (const ui::NodePtr& layer : graph.layers()) {
    if (layer) nodes.drawRoot(*layer, toDevice, painter, target);
  }
}

namespace {

QImage renderGraphCanvas(const ui::ViewGraph& graph, double scale) {
  QImage canvas = snapshotCanvas(graph.screenSize(), scale);
  QPainter painter(&canvas);
  prepare(painter);
  render_support::drawGraph(graph, QTransform::fromScale(scale, scale), painter, canvas);
  painter.end();
  return canvas;
}

}  // namespace

Image renderNodeToImage(const ui::Node& root, const Size& size, double scale,
                        ui::ColorScheme scheme) {
  QImage canvas = snapshotCanvas(size, scale);
  QPainter painter(&canvas);
  prepare(painter);
  NodePainter(toStyle(scheme)).drawRoot(root, QTransform::fromScale(scale, scale), painter, canvas);
  painter.end();
  return toImage(canvas, scale);
}

Image renderGraphToImage(const ui::ViewGraph& graph, double scale) {
  return toImage(renderGraphCanvas(graph, scale), scale);
}

Data renderGraphToPNG(const ui::ViewGraph& graph, double scale) {
  return pngBytes(renderGraphCanvas(graph, scale));
}

}  // namespace tz

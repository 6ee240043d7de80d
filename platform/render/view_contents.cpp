/*
 * Draws the content that belongs to a view itself, as opposed to its layer, into a QPainter in the
 * view's own coordinates. drawViewContents picks the drawing by the view's dynamic type: label
 * text, an image view's picture, a button's background image for its current state, or the
 * activity indicator's spokes. Other views draw nothing here. contentRect places an image inside
 * bounds by content mode, and blurTint gives the colour laid over a blur. Dynamic colours are
 * resolved against the style passed in.
 */
#include "render/detail/view_contents.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <limits>

#include "graphics/detail/qt_bridge.h"
#include "render/detail/canvas.h"
#include "render/detail/text_fitting.h"
#include "uikit/activity_indicator_view.h"
#include "uikit/button.h"
#include "uikit/image_view.h"
#include "uikit/label.h"

namespace tz::render_support {
namespace {

// An unbounded width or height for the text layout rectangle; the real limits come from the clip
// set in drawLabel.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

void drawImage(QPainter& painter, const Image& image, const Rect& rect,
               const std::optional<Color>& tint) {
  // Images without a bitmap and empty or non-finite rectangles draw nothing. A tint recolours the
  // picture; otherwise it is drawn upright as it is.
  if (!image.hasBitmap() || rect.isEmpty() || !rect.isFinite()) return;
  const QImage pixels = tint ? tinted(image, *tint) : uprightPixels(image);
  const Rect r = rect.standardized();
  painter.drawImage(QRectF(r.minX(), r.minY(), r.width(), r.height()), pixels);
}

void drawLabel(QPainter& painter, const UILabel& label, UserInterfaceStyle style) {
  const Rect bounds = label.presentationBounds();
  const FittedText fitted = fitLabelText(label, bounds.size);
  if (fitted.text.empty()) return;
  // Text sits in the middle of the label's height; one line is placed by the
  // alignment, wrapped lines are aligned by the layout itself.
  const double y = bounds.minY() + (bounds.height() - fitted.size.height) / 2;
  double x = bounds.minX();
  // Only a single line narrower than the label is shifted. For example, bounds 100 wide and text
  // 60 wide leave room 40, so centre adds 20 and right adds 40.
  if (!fitted.wraps && fitted.size.width < bounds.width()) {
    const double room = bounds.width() - fitted.size.width;
    switch (label.textAlignment) {
      case TextAlignment::center:
        x += room / 2;
        break;
      case TextAlignment::right:
        x += room;
        break;
      case TextAlignment::natural:
      case TextAlignment::left:
      case TextAlignment::justified:
        break;
    }
  }
  painter.save();
  // Lines beyond the limit, and text wider than a clipping label, are cut.
  clipTo(painter, roundedRect(Rect(bounds.minX(), y, bounds.width(), fitted.size.height), 0));
  // Halving the painter's current opacity keeps any outer alpha. The save and restore around it
  // undo both the clip and the opacity.
  if (!label.isEnabled) painter.setOpacity(painter.opacity() * 0.5);
  // Wrapped text gets the label's width to wrap within. A single line gets infinite width so the
  // layout cannot break it again.
  detail::drawAttributedString(painter, fitted.text,
                               Rect(x, y, fitted.wraps ? bounds.width() : kInfinity, kInfinity),
                               style);
  painter.restore();
}

void drawImageView(QPainter& painter, const UIImageView& view, UserInterfaceStyle style) {
  const auto& image = view.displayedImage();
  if (!image) return;
  const Rect target = contentRect(view.contentMode, view.presentationBounds(), image->size());
  std::optional<Color> tint;
  // Only template images take the view's tint colour; others keep their own colours.
  if (view.rendersAsTemplate) tint = view.tintColor().resolved(style);
  drawImage(painter, *image, target, tint);
}

void drawActivityIndicator(QPainter& painter, const UIActivityIndicatorView& view,
                           UserInterfaceStyle style) {
  const Rect bounds = view.presentationBounds();
  // Half the shorter side of the bounds. Bounds without area give a radius of zero or less, and
  // nothing is drawn.
  const double radius = std::min(bounds.width(), bounds.height()) / 2;
  if (radius <= 0) return;
  const Color color =
      view.color.value_or(Color::dynamic(Color::white(0.92), Color::white(0.55))).resolved(style);
  constexpr int kSpokes = 8;
  constexpr double kTurn = 6.283185307179586;
  painter.save();
  painter.translate(bounds.midX(), bounds.midY());
  // The angle is in radians: kTurn is a full turn, so this converts it to Qt's degrees.
  painter.rotate(view.rotationAngle() * 360 / kTurn);
  QPen pen(detail::toQColor(color));
  pen.setWidthF(radius * 0.22);
  pen.setCapStyle(Qt::RoundCap);
  for (int i = 0; i < kSpokes; ++i) {
    // The leading spoke is solid; those behind it fade.
    QColor faded = detail::toQColor(color);
    // Alpha falls by a tenth per spoke: spoke 0 is at the colour's alpha, spoke 7 at 0.3 of it.
    faded.setAlphaF(static_cast<float>(color.alpha() * (1.0 - 0.1 * i)));
    pen.setColor(faded);
    painter.setPen(pen);
    painter.drawLine(QPointF(0, -radius * 0.5), QPointF(0, -radius * 0.9));
    // Each next, fainter spoke lies 45 degrees back from the one before.
    painter.rotate(-360.0 / kSpokes);
  }
  painter.restore();
}

}  // namespace

Rect contentRect(UIViewContentMode mode, const Rect& bounds, const Size& imageSize) {
  const Rect b = bounds.standardized();
  const double w = imageSize.width;
  const double h = imageSize.height;
  // `!(w > 0)` also catches NaN, so a degenerate image size fills the bounds.
  if (!(w > 0) || !(h > 0)) return b;
  switch (mode) {
    case UIViewContentMode::scaleToFill:
    case UIViewContentMode::redraw:
      return b;
    case UIViewContentMode::scaleAspectFit:
    case UIViewContentMode::scaleAspectFill: {
      // For bounds 200×100 and an image 50×50, sx is 4 and sy is 2. Fit uses 2, giving 100×100 at
      // x 50. Fill uses 4, giving 200×200 at y −50.
      const double sx = b.width() / w;
      const double sy = b.height() / h;
      const double s =
          mode == UIViewContentMode::scaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
      return {b.midX() - w * s / 2, b.midY() - h * s / 2, w * s, h * s};
    }
    default:
      break;
  }
  // Natural size, placed by the mode's edges.
  double x = b.midX() - w / 2;
  double y = b.midY() - h / 2;
  switch (mode) {
    case UIViewContentMode::top:
      y = b.minY();
      break;
    case UIViewContentMode::bottom:
      y = b.maxY() - h;
      break;
    case UIViewContentMode::left:
      x = b.minX();
      break;
    case UIViewContentMode::right:
      x = b.maxX() - w;
      break;
    case UIViewContentMode::topLeft:
      x = b.minX();
      y = b.minY();
      break;
    case UIViewContentMode::topRight:
      x = b.maxX() - w;
      y = b.minY();
      break;
    case UIViewContentMode::bottomLeft:
      x = b.minX();
      y = b.maxY() - h;
      break;
    case UIViewContentMode::bottomRight:
      x = b.maxX() - w;
      y = b.maxY() - h;
      break;
    default:
      break;
  }
  return {x, y, w, h};
}

Color blurTint(const UIBlurEffect& effect, UserInterfaceStyle style) {
  using Style = UIBlurEffect::Style;
  const bool dark = style == UserInterfaceStyle::dark;
  const Color lightBase = Color::white(1);
  const Color darkBase = Color::white(0.11);
  // A blur effect without a style gets no tint.
  if (!effect.style) return Color::clear();
  // extraLight, light and dark ignore the interface style; the others choose the dark base in dark
  // style.
  switch (*effect.style) {
    case Style::extraLight:
      return lightBase.withAlphaComponent(0.6);
    case Style::light:
      return lightBase.withAlphaComponent(0.35);
    case Style::dark:
      return darkBase.withAlphaComponent(0.5);
    case Style::regular:
      return (dark ? darkBase : lightBase).withAlphaComponent(0.45);
    case Style::prominent:
      return (dark ? darkBase : lightBase).withAlphaComponent(0.6);
    case Style::systemUltraThinMaterial:
      return (dark ? darkBase : lightBase).withAlphaComponent(0.25);
    case Style::systemThinMaterial:
      return (dark ? darkBase : lightBase).withAlphaComponent(0.4);
    case Style::systemMaterial:
      return (dark ? darkBase : lightBase).withAlphaComponent(0.55);
    case Style::systemThickMaterial:
      return (dark ? darkBase : lightBase).withAlphaComponent(0.7);
    case Style::systemChromeMaterial:
      return (dark ? darkBase : lightBase).withAlphaComponent(0.6);
  }
  return Color::clear();
}

void drawViewContents(QPainter& painter, const UIView& view, UserInterfaceStyle style) {
  // The first matching type wins. A button draws only its state's background image, stretched to
  // its bounds without tint.
  if (const auto* label = dynamic_cast<const UILabel*>(&view)) {
    drawLabel(painter, *label, style);
  } else if (const auto* imageView = dynamic_cast<const UIImageView*>(&view)) {
    drawImageView(painter, *imageView, style);
  } else if (const auto* button = dynamic_cast<const UIButton*>(&view)) {
    if (auto background = button->backgroundImage(button->state())) {
      drawImage(painter, *background, button->presentationBounds(), std::nullopt);
    }
  } else if (const auto* indicator = dynamic_cast<const UIActivityIndicatorView*>(&view)) {
    drawActivityIndicator(painter, *indicator, style);
  }
}

}  // namespace tz::render_support

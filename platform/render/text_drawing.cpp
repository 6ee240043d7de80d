/*
 * Draws a node's laid-out text with the painter as set up. The selection highlight goes under the
 * text. For an empty text input, its placeholder is drawn instead. The caret goes over everything,
 * and all of it is clipped to the node's frame grown by one unit on each side.
 */
#include "render/detail/text_drawing.h"

#include <QPainter>
#include <QPainterPath>

#include "graphics/detail/qt_bridge.h"
#include "render/detail/canvas.h"

namespace tz::render_support {
namespace {

const Color kAccent = Color::fromRGB(0x007AFF);
const Color kPlaceholder(60 / 255.0, 60 / 255.0, 67 / 255.0, 0.3);

Rect offsetRect(const Rect& rect, Point origin) {
  return {rect.minX() + origin.x, rect.minY() + origin.y, rect.width(), rect.height()};
}

QRectF toQRect(const Rect& rect) { return {rect.minX(), rect.minY(), rect.width(), rect.height()}; }

}  // namespace

bool drawLaidOutText(const ui::Node& node, QPainter& painter, UserInterfaceStyle style) {
  // Draws nothing and returns false when the node has no layout.
  if (!node.textLayout) return false;
  const TextLayout& layout = *node.textLayout;
  const Point origin = node.textOrigin;
  painter.save();
  clipTo(painter, roundedRect(node.frame.insetBy(-1, -1), 0));
  if (node.selectedRange) {
    const QColor highlight = detail::toQColor(kAccent.withAlphaComponent(0.25).resolved(style));
    // Selection and caret rects come relative to the layout and are shifted by textOrigin.
    for (const Rect& rect :
         layout.selectionRects(node.selectedRange->first, node.selectedRange->second))
      painter.fillRect(toQRect(offsetRect(rect, origin)), highlight);
  }
  if (node.draw == ui::DrawKind::textInput && node.text.empty()) {
    if (!node.placeholder.empty()) {
      // The placeholder keeps the layout's options except its colour, and it is laid out anew on
      // each draw.
      TextLayoutOptions options = layout.options();
      options.defaults.foregroundColor = kPlaceholder;
      detail::drawTextLayout(
          painter, *TextLayout::make(AttributedString(node.placeholder), options), origin, style);
    }
  } else {
    detail::drawTextLayout(painter, layout, origin, style);
  }
  if (node.caretOffset) {
    painter.fillRect(toQRect(offsetRect(layout.caretRect(*node.caretOffset), origin)),
                     detail::toQColor(kAccent.resolved(style)));
  }
  painter.restore();
  return true;
}

}  // namespace tz::render_support

#include "chat/messages/message_bubble_view.h"

#include "app/kit/rounded_corners.h"

namespace tz {

ui::View MessageBubbleView::body(ui::Context&) const {
  const UIRectCorner sharp =
      side == Message::Side::right ? UIRectCornerBottomRight : UIRectCornerBottomLeft;
  const ui::View inner = clipCorners(ui::VStack(ui::HorizontalAlignment::leading, 0.0, {content}),
                                     sharp, radius - borderWidth, sharpRadius - borderWidth);
  return clipCorners(inner.padding(borderWidth).background(background), sharp, radius, sharpRadius);
}

}  // namespace tz

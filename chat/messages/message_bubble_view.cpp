/*
 * Draws a message's bubble and places it in a list row. The content is clipped with both radii
 * shrunk by the border width, padded by that width over the background, then clipped again with
 * the full radii, so the ring is even (16 outside, 15 inside). messageRow puts a spacer on the
 * side away from the bubble.
 */
#include "chat/messages/message_bubble_view.h"

#include <vector>

#include "app/kit/rounded_corners.h"

namespace tz {

ui::View MessageBubbleView::body(ui::Context&) const {
  const UIRectCorner sharp =
      side == Message::Side::right ? UIRectCorner::bottomRight() : UIRectCorner::bottomLeft();
  const ui::View inner = clipCorners(ui::VStack(ui::HorizontalAlignment::leading, 0.0, {content}),
                                     sharp, radius - borderWidth, sharpRadius - borderWidth);
  return clipCorners(inner.padding(borderWidth).background(background), sharp, radius, sharpRadius);
}

ui::View messageRow(Message::Side side, const ui::View& bubble) {
  std::vector<ui::View> row;
  if (side == Message::Side::right) {
    row = {ui::Spacer(0), bubble};
  } else {
    row = {bubble, ui::Spacer(0)};
  }
  return ui::HStack(ui::VerticalAlignment::center, 0.0, std::move(row))
      .padding(ui::Edges::horizontal(), kMessageRowPadding);
}

}  // namespace tz

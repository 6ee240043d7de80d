#pragma once

#include "chat/model/message.h"
#include "swiftui/view.h"

namespace tz {

// The shape every message is drawn in: three rounded corners and a sharp one
// at the bottom on the message's side, with a ring `borderWidth` wide of the
// background around the content (inner corners concentric with the outer).
struct MessageBubbleView {
  Message::Side side = Message::Side::left;
  double borderWidth = 1;
  ui::View background;  // a colour or any view that fills the bubble
  ui::View content;
  double radius = 16;
  double sharpRadius = 2;

  ui::View body(ui::Context& context) const;
};

// A row of the message list: `bubble` on `side` and empty space on the
// other, inset by kMessageRowPadding at both ends.
inline constexpr double kMessageRowPadding = 15;
ui::View messageRow(Message::Side side, const ui::View& bubble);

}  // namespace tz

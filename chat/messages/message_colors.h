#pragma once

#include "chat/model/message.h"
#include "graphics/color.h"

namespace tz {

// The system's fill colours, light and dark.
Color systemFillColor();
Color secondarySystemFillColor();

// What a message's role decides: its side, its bubble's colour and its text colour.
Message::Side sideOf(Message::Role role);
// The system fill for the model, the catalogue's "accent-blue" for the user.
Color bubbleColorOf(Message::Role role);
// The label colour for the model, white for the user.
Color textColorOf(Message::Role role);

}  // namespace tz

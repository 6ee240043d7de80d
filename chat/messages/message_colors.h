#pragma once

#include "chat/model/message.h"
#include "graphics/color.h"
#include "uikit/system_colors.h"

namespace tz {

// What a message's role decides: its side, its bubble's colour and its text colour.
Message::Side sideOf(Message::Role role);
// The system fill for the model, the catalogue's "accent-blue" for the user.
Color bubbleColorOf(Message::Role role);
// The label colour for the model, white for the user.
Color textColorOf(Message::Role role);

}  // namespace tz

/*
 * Maps a message's role to how it is drawn: the model's messages go left on the system fill with
 * label-coloured text, and any other role goes right on accent blue with white text.
 */
#include "chat/messages/message_colors.h"

#include "app/resources/asset_symbols.h"

namespace tz {

Message::Side sideOf(Message::Role role) {
  return role == Message::Role::model ? Message::Side::left : Message::Side::right;
}

Color bubbleColorOf(Message::Role role) {
  return role == Message::Role::model ? systemFillColor() : AssetSymbols::accentBlue().color();
}

Color textColorOf(Message::Role role) {
  return role == Message::Role::model ? labelColor() : Color::white();
}

}  // namespace tz

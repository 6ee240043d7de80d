#include "chat/messages/message_colors.h"

#include "app/resources/asset_symbols.h"
#include "uikit/label.h"

namespace tz {

Color systemFillColor() {
  return Color::dynamic(Color(120 / 255.0, 120 / 255.0, 128 / 255.0, 0.36),
                        Color(120 / 255.0, 120 / 255.0, 128 / 255.0, 0.2));
}

Color secondarySystemFillColor() {
  return Color::dynamic(Color(120 / 255.0, 120 / 255.0, 128 / 255.0, 0.32),
                        Color(120 / 255.0, 120 / 255.0, 128 / 255.0, 0.16));
}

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

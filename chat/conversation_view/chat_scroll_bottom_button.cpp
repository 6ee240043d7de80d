/*
 * Draws the scroll-to-end button: a 34-point circle over a blurred, translucent background with a
 * faint outline. Tapping it runs the given action.
 */
#include "chat/conversation_view/chat_scroll_bottom_button.h"

#include <memory>

#include "app/kit/responsive_button.h"
#include "app/resources/asset_symbols.h"
#include "uikit/label.h"
#include "utils/swiftui/backdrop_blur_view.h"

namespace tz {

ui::View ChatScrollBottomButton::body(ui::Context&) const {
  // The label is clipped to a circle before the ring is overlaid, so the 1-point stroke sits on
  // top of the blur's edge rather than being clipped away.
  ui::View label =
      ui::Image::systemName("chevron.down")
          .font(Font::systemFont(20, FontWeight::medium))
          .padding(ui::Edges(ui::Edge::top), 2)
          .frame(34, 34)
          .foregroundColor(labelColor())
          .background(backdropBlur(15, true).background(
              ui::View(AssetSymbols::backgroundPrimary().color()).opacity(0.35).ignoresSafeArea()))
          .clipShape(ui::Circle())
          .overlay(ui::Circle().stroke(labelColor().withAlphaComponent(0.1), 1));
  return ui::Button(label, action)
      .buttonStyle(std::make_shared<const ResponsiveButtonStyle>())
      .accessibilityIdentifier("chat-scroll-bottom-button");
}

}  // namespace tz

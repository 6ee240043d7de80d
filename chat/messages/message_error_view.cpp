/*
 * Lays out the error row: a heading and a description over a Retry button, in a bubble on the
 * left. The texts decide the bubble's size, and the button is drawn in their background so it
 * never widens it.
 */
#include "chat/messages/message_error_view.h"

#include <memory>

#include "app/kit/responsive_button.h"
#include "app/resources/generated_strings.h"
#include "chat/messages/message_bubble_view.h"
#include "chat/messages/message_colors.h"
#include "uikit/label.h"

namespace tz {

ui::View MessageErrorView::body(ui::Context&) const {
  const ui::View texts = ui::VStack(
      ui::HorizontalAlignment::leading, 10.0,
      {ui::Text(title).font(Font::systemFont(20, FontWeight::heavy)).foregroundColor(labelColor()),
       ui::Text(description)
           .font(Font::systemFont(17, FontWeight::regular))
           .foregroundColor(labelColor())
           .multilineTextAlignment(ui::TextAlignmentMode::leading)});

  // Each button configuration is drawn as a filled responsive button with bold 17-point
  // label-coloured text on the secondary system fill.
  auto style = std::make_shared<PrimitiveButtonStyleBuilder>(
      [](const ui::PrimitiveButtonStyleConfiguration& configuration) {
        return ui::View(ResponsiveButton::filled(configuration,
                                                 Font::systemFont(17, FontWeight::bold),
                                                 labelColor(), secondarySystemFillColor(), 15));
      });
  const ui::View retry =
      ui::Button(ui::Text(GeneratedStrings::General::retry()), onRetry)
          .buttonStyle(std::shared_ptr<const ui::PrimitiveButtonStyle>(std::move(style)))
          .frame(std::nullopt, kButtonHeight)
          .frame(ui::FlexibleFrame{.maxWidth = kButtonMaximumWidth})
          .accessibilityIdentifier("message-retry");

  // The retry button sits in the background, so it takes the texts' width. The 60 points of bottom
  // padding hold its 44-point height plus a 16-point gap, and the spacer pushes it to the bottom.
  const ui::View content =
      texts.padding(ui::Edges(ui::Edge::bottom), kSpaceBelowText)
          .background(ui::VStack(ui::HorizontalAlignment::center, 0.0, {ui::Spacer(), retry}))
          .padding(15);
  // Priority 1 lets the bubble take its width in the row before messageRow's spacer.
  const ui::View bubble =
      ui::View(MessageBubbleView{Message::Side::left, 1, ui::View(background), content, 16, 2})
          .layoutPriority(1);
  return messageRow(Message::Side::left, bubble);
}

}  // namespace tz

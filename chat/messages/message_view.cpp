/*
 * Builds one message row: the message's text, any attached image above it, and, for
 * model-generated messages, copy and share buttons plus an optional regenerate button, all in a
 * bubble coloured and placed by the message's role. Each user choice leaves through the optional
 * action callback as an Action value. When an image is attached, the text's measured width is fed
 * back through state to size the thumbnail.
 */
#include "chat/messages/message_view.h"

#include <utility>

#include "app/haptics/haptics.h"
#include "app/kit/responsive_button.h"
#include "app/resources/asset_symbols.h"
#include "chat/messages/icon_views.h"
#include "chat/messages/latex_text_view.h"
#include "chat/messages/markdown_code_highlighter.h"
#include "chat/messages/markdown_text_view.h"
#include "chat/messages/message_bubble_view.h"
#include "chat/messages/message_colors.h"
#include "chat/messages/message_image_attachment_view.h"
#include "uikit/label.h"
#include "utils/swiftui/frame_reading.h"

namespace tz {
namespace {

constexpr double kActionSpacing = 10;
constexpr double kActionOpacity = 0.35;

void playSelection() {
  if (auto haptics = appHaptics()) haptics->play(HapticEvent::selection());
}

ui::View actionButton(const VectorIcon& icon, const Color& color, ui::ColorScheme scheme,
                      const char* identifier, std::function<void()> action) {
  ResponsiveButton button;
  button.action = std::move(action);
  button.label = iconView(icon, color, scheme);
  button.feedback = HapticEvent::selection();
  return ui::View(button).accessibilityIdentifier(identifier);
}

}  // namespace

// TeX rendering is used only for the model's answers in a chat whose source scans homework; all
// other text goes through Markdown.
bool MessageView::usesTexRendering(const Message& message, const Chat::Source& source) {
  return message.role == Message::Role::model && source.scanMode() == ScanMode::homework;
}

ui::View MessageView::body(ui::Context& context) const {
  const ui::ColorScheme scheme = context.environment().colorScheme;
  const UserInterfaceStyle style = context.environment().interfaceStyle();
  auto textSize = context.state(Size{});
  const Color textColor = textColorOf(message.role);

  ui::View text;
  if (usesTexRendering(message, source)) {
    text = LatexTextView{message.text, Font::systemFont(kBodyFontSize), textColor, 1};
  } else {
    // The user's line breaks (Shift+Enter) show as typed.
    text = MarkdownTextView{
        message.text, MarkdownTheme::gitHub().withBodyText(textColor, kBodyFontSize),
        MarkdownCodeHighlighter::forStyle(style).hook(), message.role == Message::Role::user};
  }
  ui::View textBlock = text.padding(EdgeInsets{kTextPaddingVertical, kTextPaddingHorizontal,
                                               kTextPaddingVertical, kTextPaddingHorizontal});
  // Only the thumbnail needs the text's size; without one, a measured size
  // would evaluate the text again for nothing.
  if (message.image) {
    // The measured size lands in state, so the thumbnail is built again at the text's width.
    // Before the first measurement the width is 0, and ThumbnailGeometry raises it to its
    // 250-point minimum.
    textBlock = onFrameChange<FramePreferenceKey>(
        textBlock, CoordinateSpace::local(),
        [textSize](const Rect& frame) { textSize.set(frame.size); });
  }

  std::vector<ui::View> content;
  if (message.image) {
    const ImageAttachment image = *message.image;
    const auto onAction = action;
    content.push_back(ui::View(MessageImageAttachmentView{image, textSize.get().width})
                          .onTapGesture([onAction, image] {
                            // The thumbnail is not a ResponsiveButton, so the selection haptic is
                            // played here before the open action is sent.
                            playSelection();
                            if (onAction) onAction(Action::open(image));
                          })
                          .accessibilityIdentifier("message-thumbnail"));
  }
  content.push_back(textBlock);
  if (message.isModelGenerated()) {
    const Color tint = labelColor().resolved(style);
    // The icons use the label colour resolved for the current style, with its alpha scaled by
    // 0.35, so an opaque label gives alpha 0.35.
    const Color shown = tint.withAlphaComponent(tint.alpha() * kActionOpacity);
    // Turns an Action into a button handler. The callback is checked at tap time, so when there is
    // no callback a tap sends nothing.
    const auto send = [onAction = action](Action chosen) {
      return [onAction, chosen] {
        if (onAction) onAction(chosen);
      };
    };
    std::vector<ui::View> buttons{actionButton(AssetSymbols::copyIcon().image(), shown, scheme,
                                               "message-copy", send(Action::copy())),
                                  actionButton(AssetSymbols::shareIcon().image(), shown, scheme,
                                               "message-share", send(Action::share()))};
    // The regenerate button is added only when regeneratable is set.
    if (regeneratable) {
      buttons.push_back(actionButton(AssetSymbols::regenerateIcon().image(), shown, scheme,
                                     "message-regenerate", send(Action::regenerate())));
    }
    content.push_back(ui::HStack(ui::VerticalAlignment::center, kActionSpacing, std::move(buttons))
                          .foregroundColor(shown)
                          .padding(EdgeInsets{0, kTextPaddingHorizontal, kTextPaddingVertical,
                                              kTextPaddingHorizontal}));
  }

  const Message::Side side = sideOf(message.role);
  const ui::View bubble =
      MessageBubbleView{side,
                        1,
                        ui::View(bubbleColorOf(message.role)),
                        ui::VStack(ui::HorizontalAlignment::leading, 0.0, std::move(content)),
                        16,
                        2};
  // The bubble takes what it needs of the row first; the spacer gets the rest.
  return messageRow(side, bubble.layoutPriority(1));
}

}  // namespace tz

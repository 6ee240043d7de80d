/*
 * Builds one history row: the preview text, the date and an optional cannot-open line stacked on
 * the left, with a faded chevron on the right. A single press gesture dims the row through a
 * view-local state while it is held. When the press ends as a tap, it plays the selection haptic
 * and calls onTap.
 */
#include "chat/history_view/chat_history_cell_view.h"

#include "app/haptics/haptics.h"
#include "app/resources/generated_strings.h"
#include "chat/history_view/history_date_text.h"
#include "uikit/label.h"
#include "uikit/system_colors.h"

namespace tz {
namespace {

// One touch: held, the row dims until the finger lifts, moves more than 10
// points or two seconds pass; lifted within 10 points before that, a tap.
ui::GestureHandler holdOrTap(const ChatHistoryCellView& cell, ui::State<bool> isHighlighted) {
  ui::GestureHandler press;
  press.kind = ui::GestureHandler::Kind::press;
  press.minimumDuration = 2;
  press.maximumDistance = 10;
  // The pressing flag goes into the row's state, and the body turns that state into 0.75 opacity.
  press.pressingChanged = [isHighlighted](bool pressing) { isHighlighted.set(pressing); };
  // The cell is captured by value, so the action keeps the onTap it was built with.
  press.action = [cell] { cell.handleTap(); };
  return press;
}

}  // namespace

std::string ChatHistoryCellView::previewText(const Chat::Meta& meta) {
  if (meta.message) return meta.message->text;
  return GeneratedStrings::Project::chatModelGreeting();
}

void ChatHistoryCellView::handleTap() const {
  // The haptic is skipped when appHaptics gives none; onTap still runs.
  if (const auto haptics = appHaptics()) haptics->play(HapticEvent::selection());
  if (onTap) onTap();
}

ui::View ChatHistoryCellView::body(ui::Context& context) const {
  ui::State<bool> isHighlighted = context.state(false);
  // The gesture handler gets this copy, so it holds the cell's meta and onTap rather than a
  // reference to this view.
  const ChatHistoryCellView self = *this;

  std::vector<ui::View> lines = {ui::Text(previewText(meta))
                                     .font(Font::systemFont(17, FontWeight::semibold))
                                     .foregroundColor(labelColor())
                                     .multilineTextAlignment(ui::TextAlignmentMode::leading)
                                     .lineLimit(2),
                                 ui::Text(historyDateText(meta.modifiedDate))
                                     .font(Font::systemFont(15, FontWeight::regular))
                                     .foregroundColor(secondaryLabelColor())};
  // The red line is added only when cannotOpen is set, so the row of a readable chat has just two
  // lines.
  if (cannotOpen) {
    lines.push_back(ui::Text(GeneratedStrings::Project::openFailedRow())
                        .font(Font::systemFont(15, FontWeight::semibold))
                        .foregroundColor(systemRedColor())
                        .accessibilityIdentifier("history-cannot-open"));
  }
  ui::View texts = ui::VStack(ui::HorizontalAlignment::leading, 5, std::move(lines));
  ui::View chevron = ui::Image::systemName("chevron.right")
                         .font(Font::systemFont(17, FontWeight::semibold))
                         .foregroundColor(secondaryLabelColor())
                         .opacity(0.6);
  // The texts take their width before the spacer and the chevron do. contentShape makes the whole
  // padded rectangle, spacer included, respond to the press.
  return ui::HStack(ui::VerticalAlignment::center, 15,
                    {texts.layoutPriority(1), ui::Spacer(), chevron})
      .padding(EdgeInsets{12, 16, 12, 16})
      .background(ui::View(systemFillColor()))
      .clipShape(ui::RoundedRectangle(16, ui::RoundedCornerStyle::continuous))
      .opacity(*isHighlighted ? 0.75 : 1.0)
      .contentShape(ui::Rectangle())
      .gestureHandlers({holdOrTap(self, isHighlighted)});
}

}  // namespace tz

#pragma once

#include <functional>

#include "chat/model/chat.h"
#include "swiftui/view.h"

namespace tz {

// One row of the history list: the chat's preview (or the greeting) over
// its date, and a chevron. Held down it dims until the finger lifts, moves
// more than 10 points or two seconds pass.
struct ChatHistoryCellView {
  Chat::Meta meta;
  std::function<void()> onTap;
  // The chat's file could not be read: the row says so under the date.
  bool cannotOpen = false;

  ui::View body(ui::Context& context) const;

  // The selection haptic, then onTap.
  void handleTap() const;
  // The preview text: the preview message's text, else the greeting.
  static std::string previewText(const Chat::Meta& meta);
};

}  // namespace tz

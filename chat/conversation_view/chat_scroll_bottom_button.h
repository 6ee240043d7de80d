#pragma once

#include <functional>

#include "swiftui/view.h"

namespace tz {

// The small round button that scrolls the conversation back to its end.
struct ChatScrollBottomButton {
  std::function<void()> action;

  ui::View body(ui::Context& context) const;
};

}  // namespace tz

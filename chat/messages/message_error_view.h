#pragma once

#include <functional>
#include <string>

#include "graphics/color.h"
#include "swiftui/view.h"

namespace tz {

// The error row: a bubble on the left with a heading, the message and a
// Retry button as wide as the text (at most 400 points) at its bottom.
struct MessageErrorView {
  static constexpr double kButtonHeight = 44;
  static constexpr double kButtonMaximumWidth = 400;
  static constexpr double kSpaceBelowText = 60;

  std::string title;
  std::string description;
  Color background;
  std::function<void()> onRetry;

  ui::View body(ui::Context& context) const;
};

}  // namespace tz

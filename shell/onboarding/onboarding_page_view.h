#pragma once

#include <functional>
#include <string>

#include "swiftui/view.h"

namespace tz {

// One onboarding page: its picture filling the screen from the top, a large
// white title and subtitle at the bottom, and the "Continue" button.
struct OnboardingPageView {
  // The image asset of the picture.
  std::string background;
  std::string title;
  std::string subtitle;
  std::function<void()> action;

  ui::View body(ui::Context& context) const;
};

}  // namespace tz

#pragma once

#include <functional>
#include <string>

#include "swiftui/view.h"

namespace tz {

// A full-screen error state: the icon, a one-line title and a centred message
// in the middle, and a wide filled button 50 points above the bottom edge.
// The texts are shown as given.
struct ErrorView {
  ui::View icon;
  std::string title;
  std::string message;
  std::string actionTitle;
  std::function<void()> action;
  double spacing = 0;

  ui::View body(ui::Context& context) const;
};

}  // namespace tz

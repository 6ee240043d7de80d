#pragma once

#include <functional>

#include "swiftui/view.h"

namespace tz {

// Runs `action` on the first appearance of the view only. The flag lives in
// the view's state: it survives new modifier values and starts again only
// when the view's identity is replaced.
struct OnFirstAppearViewModifier {
  bool isFirstAppear = false;
  std::function<void()> action;

  ui::View body(ui::Context& context, const ui::View& content) const;
};

// Applies OnFirstAppearViewModifier, not yet appeared.
ui::View onFirstAppear(const ui::View& view, std::function<void()> action);

}  // namespace tz

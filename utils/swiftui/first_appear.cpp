#include "utils/swiftui/first_appear.h"

#include "utils/swiftui/view_modifier.h"

namespace tz {

ui::View OnFirstAppearViewModifier::body(ui::Context& context, const ui::View& content) const {
  ui::State<bool> appeared = context.state(isFirstAppear);
  return content.onAppear([appeared, action = action] {
    if (*appeared) return;
    // Set before the action, so an appearance the action causes finds it set.
    appeared.set(true);
    if (action) action();
  });
}

ui::View onFirstAppear(const ui::View& view, std::function<void()> action) {
  return modified(view, OnFirstAppearViewModifier{false, std::move(action)});
}

}  // namespace tz

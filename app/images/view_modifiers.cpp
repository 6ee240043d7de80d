#include "app/images/view_modifiers.h"

namespace tz {

ui::View foregroundGradient(const ui::View& text, const ui::LinearGradient& gradient) {
  return text.overlay(ui::View(gradient).mask(text), ui::Alignment::center());
}

ui::View scrollBounceBehaviorIfAvailable(const ui::View& view, ScrollBounceBehavior, ui::Axis) {
  return view;
}

}  // namespace tz

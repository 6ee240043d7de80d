#include "app/images/view_modifiers.h"

namespace tz {

ui::View foregroundGradient(const ui::View& text, const ui::LinearGradient& gradient) {
  return text.overlay(ui::View(gradient).mask(text), ui::Alignment::center());
}

ui::View reverseMask(const ui::View& view, ui::Alignment alignment, const ui::View& mask) {
  // The stack shares the alignment, so the rectangle always covers the view,
  // even where the mask content is larger than it.
  return view.mask(
      alignment,
      ui::ZStack(alignment, {ui::Rectangle(), mask.blendMode(ui::BlendMode::destinationOut)}));
}

ui::View scrollBounceBehaviorIfAvailable(const ui::View& view, ScrollBounceBehavior, ui::Axis) {
  return view;
}

}  // namespace tz

/*
 * Implements ExtendedButton's enlarged hit area, highlight dimming and shadow colour, which is
 * resolved when set and again whenever the trait collection changes.
 */
#include "utils/uikit/extended_button.h"

#include "utils/uikit/insets.h"

namespace tz {

ExtendedButton::ExtendedButton(UIButtonType type, const Rect& frame) : UIButton(type, frame) {
  isExclusiveTouch = true;
}

void ExtendedButton::setShadowColor(const Color& color) {
  shadowColor_ = color;
  layer().shadowColor = resolvedColor(shadowColor_);
}

void ExtendedButton::setHighlighted(bool highlighted) {
  UIButton::setHighlighted(highlighted);
  setAlpha(isHighlighted() ? hightlightAlpha : 1);
}

bool ExtendedButton::pointInside(const Point& point, const UIEvent* event) {
  (void)event;
  return inset(bounds(), tapAreaInsets).contains(point);
}

void ExtendedButton::traitCollectionDidChange(const std::optional<UITraitCollection>& previous) {
  UIButton::traitCollectionDidChange(previous);
  // The appearance may have changed, so the stored colour is resolved again.
  layer().shadowColor = resolvedColor(shadowColor_);
}

}  // namespace tz

/*
 * Draws a blur of what lies behind a view, with a tint chosen by blur style, scaled by a strength
 * from 0 to 1. UIBlurEffect::radius gives the full-strength blur radius, and blurTint gives the
 * tint colour for the current light or dark interface style. UIVisualEffectView stores the effect
 * and its strength. While an animation is being captured, setEffect records the strength change
 * under the key "effectStrength". effectStrength() prefers the animated presentation value, so
 * draw and drawsBackdrop follow an animation part-way.
 */
#include "uikit/visual_effect_view.h"

#include <algorithm>

#include "dispatch/weak_guard.h"
#include "graphics/canvas.h"

namespace tz {

double UIBlurEffect::radius() const {
  // A plain blur, and any style not listed below, gets 20 points.
  if (!style) return 20;
  switch (*style) {
    case Style::systemUltraThinMaterial:
      return 10;
    case Style::systemThinMaterial:
      return 15;
    case Style::systemThickMaterial:
    case Style::systemChromeMaterial:
      return 30;
    default:
      return 20;
  }
}

// Strength starts at 1 when there is an effect and at 0 when there is none, so a view made with an
// effect shows it fully without animating.
UIVisualEffectView::UIVisualEffectView(std::optional<UIBlurEffect> effect)
    : effect_(std::move(effect)),
      strength_(effect_ ? 1 : 0),
      contentView_(std::make_shared<UIView>()) {}

void UIVisualEffectView::setEffect(std::optional<UIBlurEffect> effect) {
  double target = effect ? 1 : 0;
  // A tween from the current strength_ to the target is recorded only when the strength really
  // changes. The weak guard lets the setter run only while the view still exists.
  if (animation::isCapturing() && target != strength_) {
    auto weak = weakOf(*this);
    animation::record(weak, "effectStrength", strength_, target,
                      guardWeak(weak, [](UIVisualEffectView& self, const AnimatableValue& value) {
                        self.setStrength(std::get<double>(value));
                      }));
  }
  // The stored effect and strength take their final values at once; mid-animation readers go
  // through effectStrength().
  effect_ = std::move(effect);
  strength_ = target;
}

void UIVisualEffectView::setStrength(double strength) { strength_ = strength; }

double UIVisualEffectView::effectStrength() const {
  // A presentation value for the key wins when it holds a double; otherwise the stored strength is
  // used.
  auto value = animation::presentationValue(static_cast<const LayoutItem*>(this), "effectStrength");
  if (value && std::holds_alternative<double>(*value)) return std::get<double>(*value);
  return strength_;
}

bool UIVisualEffectView::drawsBackdrop() const {
  // Clamping makes an animated value below zero, such as -0.1, count as 0, so no backdrop is read.
  return effect_ && std::clamp(effectStrength(), 0.0, 1.0) > 0;
}

void UIVisualEffectView::layoutSubviews() {
  // The content view is put back at index 0 whenever it is not a direct subview, so it stays
  // behind other direct subviews and always fills the bounds.
  if (contentView_->superview().get() != this) insertSubview(contentView_, 0);
  contentView_->setFrame(bounds());
  UIView::layoutSubviews();
}

void UIVisualEffectView::draw(Canvas& canvas, const Rect& rect) {
  (void)rect;
  // With systemThinMaterial at strength 0.5, the blur radius is 15 * 0.5 = 7.5 and the light tint
  // alpha is 0.4 * 0.5 = 0.2.
  const double strength = std::clamp(effectStrength(), 0.0, 1.0);
  if (!effect_ || !(strength > 0)) return;
  // The shape follows the layer's corner radius on the presentation bounds, so the blur keeps
  // rounded corners while bounds animate.
  const Path shape = layer().cornerPath(presentationBounds(), layer().cornerRadius);
  canvas.drawBackdropBlur(shape, effect_->radius() * strength);
  Color tint = blurTint(*effect_, traitCollection().userInterfaceStyle);
  canvas.fillPath(shape, tint.withAlphaComponent(tint.alpha() * strength));
}

Color blurTint(const UIBlurEffect& effect, UserInterfaceStyle style) {
  using Style = UIBlurEffect::Style;
  // The extraLight, light and dark styles ignore the interface style; the other styles switch
  // between the two bases.
  const bool dark = style == UserInterfaceStyle::dark;
  const Color lightBase = Color::white(1);
  const Color darkBase = Color::white(0.11);
  // A plain blur gets no tint, only the blur.
  if (!effect.style) return Color::clear();
  switch (*effect.style) {
    case Style::extraLight:
      return lightBase.withAlphaComponent(0.6);
    case Style::light:
      return lightBase.withAlphaComponent(0.35);
    case Style::dark:
      return darkBase.withAlphaComponent(0.5);
    case Style::regular:
      return (dark ? darkBase : lightBase).withAlphaComponent(0.45);
    case Style::prominent:
      return (dark ? darkBase : lightBase).withAlphaComponent(0.6);
    case Style::systemUltraThinMaterial:
      return (dark ? darkBase : lightBase).withAlphaComponent(0.25);
    case Style::systemThinMaterial:
      return (dark ? darkBase : lightBase).withAlphaComponent(0.4);
    case Style::systemMaterial:
      return (dark ? darkBase : lightBase).withAlphaComponent(0.55);
    case Style::systemThickMaterial:
      return (dark ? darkBase : lightBase).withAlphaComponent(0.7);
    case Style::systemChromeMaterial:
      return (dark ? darkBase : lightBase).withAlphaComponent(0.6);
  }
  // Reached only when the style holds a value outside the listed enumerators.
  return Color::clear();
}

}  // namespace tz

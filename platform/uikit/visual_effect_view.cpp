#include "uikit/visual_effect_view.h"

namespace tz {

double UIBlurEffect::radius() const {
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

UIVisualEffectView::UIVisualEffectView(std::optional<UIBlurEffect> effect)
    : effect_(std::move(effect)),
      strength_(effect_ ? 1 : 0),
      contentView_(std::make_shared<UIView>()) {}

void UIVisualEffectView::setEffect(std::optional<UIBlurEffect> effect) {
  double target = effect ? 1 : 0;
  if (animation::isCapturing() && target != strength_) {
    std::weak_ptr<LayoutItem> weak = weak_from_this();
    animation::record(
        weak, "effectStrength", strength_, target, [weak](const AnimatableValue& value) {
          if (auto self = weak.lock()) {
            static_cast<UIVisualEffectView&>(*self).setStrength(std::get<double>(value));
          }
        });
  }
  effect_ = std::move(effect);
  strength_ = target;
}

void UIVisualEffectView::setStrength(double strength) { strength_ = strength; }

double UIVisualEffectView::effectStrength() const {
  auto value = animation::presentationValue(static_cast<const LayoutItem*>(this), "effectStrength");
  if (value && std::holds_alternative<double>(*value)) return std::get<double>(*value);
  return strength_;
}

void UIVisualEffectView::layoutSubviews() {
  if (contentView_->superview().get() != this) insertSubview(contentView_, 0);
  contentView_->setFrame(bounds());
  UIView::layoutSubviews();
}

}  // namespace tz

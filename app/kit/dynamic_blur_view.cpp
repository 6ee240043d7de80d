/*
 * Shows a partial blur by pausing a property animator that sets the blur effect at the intensity
 * fraction. Each rebuild stops the old animator, clears the effect, and makes a new animator with
 * the style the provider picks for the current traits. Construction and trait changes both
 * rebuild.
 */
#include "app/kit/dynamic_blur_view.h"

#include <utility>

namespace tz {

DynamicBlurView::DynamicBlurView(Provider provider, double intensity)
    : UIVisualEffectView(std::nullopt),
      provider_(std::move(provider)),
      intensity_(intensity),
      animator_(std::make_shared<UIViewPropertyAnimator>(1, UIViewAnimationCurve::linear)) {
  rebuildBlur();
}

DynamicBlurView::~DynamicBlurView() { animator_->stopAnimation(true); }

void DynamicBlurView::rebuildBlur() {
  animator_->stopAnimation(true);
  // The effect is cleared first, so the new animation runs from no blur to the full effect.
  setEffect(std::nullopt);
  const UIBlurEffect effect{provider_(traitCollection())};
  // The animator lives in this view and is stopped before it goes.
  animator_ = std::make_shared<UIViewPropertyAnimator>(1, UIViewAnimationCurve::linear,
                                                       [this, effect] { setEffect(effect); });
  // For example, intensity 0.3 holds the animation 30% of the way, showing the blur at that
  // fraction of its strength.
  animator_->setFractionComplete(intensity_);
}

void DynamicBlurView::traitCollectionDidChange(const std::optional<UITraitCollection>& previous) {
  UIVisualEffectView::traitCollectionDidChange(previous);
  rebuildBlur();
}

}  // namespace tz

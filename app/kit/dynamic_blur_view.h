#pragma once

#include <functional>
#include <memory>

#include "uikit/animation.h"
#include "uikit/trait_collection.h"
#include "uikit/visual_effect_view.h"

namespace tz {

// A blur shown at a fraction of its full strength, in the style the provider
// picks for the view's traits; rebuilt when the traits change.
class DynamicBlurView : public UIVisualEffectView {
 public:
  using Provider = std::function<UIBlurEffect::Style(const UITraitCollection&)>;

  DynamicBlurView(Provider provider, double intensity);
  ~DynamicBlurView() override;

  // Replaces the paused animator that holds the partial blur.
  void rebuildBlur();
  void traitCollectionDidChange(const std::optional<UITraitCollection>& previous) override;

  double intensity() const { return intensity_; }
  const std::shared_ptr<UIViewPropertyAnimator>& animator() const { return animator_; }

 private:
  Provider provider_;
  double intensity_;
  std::shared_ptr<UIViewPropertyAnimator> animator_;
};

}  // namespace tz

#pragma once

#include <memory>

#include "app/kit/directed_transition.h"

namespace tz {

// Shows and removes a screen without any animation.
class InstantTransitioningAnimator : public UIViewControllerAnimatedTransitioning {
 public:
  explicit InstantTransitioningAnimator(bool presenting) : presenting(presenting) {}

  double transitionDuration(const UIViewControllerContextTransitioning*) const override {
    return 0;
  }
  void animateTransition(
      const std::shared_ptr<UIViewControllerContextTransitioning>& context) override;

  const bool presenting;
};

// For presentations and for a navigation controller's pushes and pops.
class InstantTransitioningDelegate : public DirectedNavigationDelegate {
 protected:
  std::shared_ptr<UIViewControllerAnimatedTransitioning> makeAnimator(
      bool presenting) const override {
    return std::make_shared<InstantTransitioningAnimator>(presenting);
  }
};

}  // namespace tz

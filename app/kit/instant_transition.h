#pragma once

#include <memory>

#include "uikit/navigation_controller.h"
#include "uikit/transitioning.h"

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
class InstantTransitioningDelegate : public UIViewControllerTransitioningDelegate,
                                     public UINavigationControllerDelegate {
 public:
  std::shared_ptr<UIViewControllerAnimatedTransitioning> animationControllerForPresented(
      UIViewController& presented, UIViewController& presenting, UIViewController& source) override;
  std::shared_ptr<UIViewControllerAnimatedTransitioning> animationControllerForDismissed(
      UIViewController& dismissed) override;
  // Push and pop; none for any other operation.
  std::shared_ptr<UIViewControllerAnimatedTransitioning> animationController(
      UINavigationController& navigation, UINavigationControllerOperation operation,
      UIViewController& from, UIViewController& to) override;
};

}  // namespace tz

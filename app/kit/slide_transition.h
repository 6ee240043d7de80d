#pragma once

#include <memory>

#include "uikit/navigation_controller.h"
#include "uikit/transitioning.h"

namespace tz {

// Slides the new screen in from the right while the old one leaves to the
// left; the other way round when going back.
class SlideTransitioningAnimator : public UIViewControllerAnimatedTransitioning {
 public:
  SlideTransitioningAnimator(bool presenting, double duration)
      : presenting(presenting), duration(duration) {}

  double transitionDuration(const UIViewControllerContextTransitioning* context) const override;
  void animateTransition(
      const std::shared_ptr<UIViewControllerContextTransitioning>& context) override;

  const bool presenting;
  const double duration;
};

// For presentations and for a navigation controller's pushes and pops.
class SlideTransitioningDelegate : public UIViewControllerTransitioningDelegate,
                                   public UINavigationControllerDelegate {
 public:
  explicit SlideTransitioningDelegate(double duration) : duration(duration) {}

  std::shared_ptr<UIViewControllerAnimatedTransitioning> animationControllerForPresented(
      UIViewController& presented, UIViewController& presenting, UIViewController& source) override;
  std::shared_ptr<UIViewControllerAnimatedTransitioning> animationControllerForDismissed(
      UIViewController& dismissed) override;
  // Push and pop; none for any other operation.
  std::shared_ptr<UIViewControllerAnimatedTransitioning> animationController(
      UINavigationController& navigation, UINavigationControllerOperation operation,
      UIViewController& from, UIViewController& to) override;

  const double duration;
};

}  // namespace tz

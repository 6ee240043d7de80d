#pragma once

#include <memory>

#include "uikit/transitioning.h"

namespace tz {

// Fades the presented screen in, and out again when it is dismissed.
class CrossDissolveTransitioningAnimator : public UIViewControllerAnimatedTransitioning {
 public:
  CrossDissolveTransitioningAnimator(double duration, bool presenting)
      : duration(duration), presenting(presenting) {}

  double transitionDuration(const UIViewControllerContextTransitioning* context) const override;
  void animateTransition(
      const std::shared_ptr<UIViewControllerContextTransitioning>& context) override;

  const double duration;
  const bool presenting;
};

class CrossDissolveTransitioningDelegate : public UIViewControllerTransitioningDelegate {
 public:
  explicit CrossDissolveTransitioningDelegate(double duration) : duration(duration) {}

  std::shared_ptr<UIViewControllerAnimatedTransitioning> animationControllerForPresented(
      UIViewController& presented, UIViewController& presenting, UIViewController& source) override;
  std::shared_ptr<UIViewControllerAnimatedTransitioning> animationControllerForDismissed(
      UIViewController& dismissed) override;

  const double duration;
};

}  // namespace tz

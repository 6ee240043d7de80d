#pragma once

#include <memory>

#include "app/kit/directed_transition.h"

namespace tz {

// Fades the presented screen in, and out again when it is dismissed.
class CrossDissolveTransitioningAnimator : public DirectedTransitioningAnimator {
 public:
  CrossDissolveTransitioningAnimator(double duration, bool presenting)
      : DirectedTransitioningAnimator(presenting, duration) {}

 protected:
  void animate(const std::shared_ptr<UIViewControllerContextTransitioning>& context,
               UIViewController& from, UIViewController& to) override;
};

class CrossDissolveTransitioningDelegate : public DirectedTransitioningDelegate {
 public:
  explicit CrossDissolveTransitioningDelegate(double duration) : duration(duration) {}

  const double duration;

 protected:
  std::shared_ptr<UIViewControllerAnimatedTransitioning> makeAnimator(
      bool presenting) const override {
    return std::make_shared<CrossDissolveTransitioningAnimator>(duration, presenting);
  }
};

}  // namespace tz

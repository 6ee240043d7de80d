#pragma once

#include <memory>

#include "app/kit/directed_transition.h"

namespace tz {

// Fades the presented screen in, and out again when it is dismissed.
class CrossDissolveTransitioningAnimator : public DirectedTransitioningAnimator {
 public:
  using DirectedTransitioningAnimator::DirectedTransitioningAnimator;

 protected:
  void animate(const std::shared_ptr<UIViewControllerContextTransitioning>& context,
               UIViewController& from, UIViewController& to) override;
};

class CrossDissolveTransitioningDelegate
    : public TimedTransitioningDelegate<CrossDissolveTransitioningAnimator> {
 public:
  using TimedTransitioningDelegate::TimedTransitioningDelegate;
};

}  // namespace tz

#pragma once

#include <memory>

#include "app/kit/directed_transition.h"

namespace tz {

// Slides the new screen in from the right while the old one leaves to the
// left; the other way round when going back.
class SlideTransitioningAnimator : public DirectedTransitioningAnimator {
 public:
  using DirectedTransitioningAnimator::DirectedTransitioningAnimator;

 protected:
  void animate(const std::shared_ptr<UIViewControllerContextTransitioning>& context,
               UIViewController& from, UIViewController& to) override;
};

// For presentations and for a navigation controller's pushes and pops.
class SlideTransitioningDelegate
    : public TimedTransitioningDelegate<SlideTransitioningAnimator, DirectedNavigationDelegate> {
 public:
  using TimedTransitioningDelegate::TimedTransitioningDelegate;
};

}  // namespace tz

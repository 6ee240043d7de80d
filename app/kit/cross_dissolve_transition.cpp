/*
 * Fades the incoming screen from 0 to 1 when presenting, or the outgoing one from 1 to 0 when
 * dismissing, then reports success.
 */
#include "app/kit/cross_dissolve_transition.h"

#include "uikit/view.h"

namespace tz {

void CrossDissolveTransitioningAnimator::animate(
    const std::shared_ptr<UIViewControllerContextTransitioning>& context, UIViewController& from,
    UIViewController& to) {
  const auto faded = presenting ? to.view() : from.view();
  addIncomingView(*context, from, to);
  // Laying out first means the new view fades in already in place.
  if (presenting) context->containerView()->layoutIfNeeded();
  faded->setAlpha(presenting ? 0 : 1);
  const bool fadeIn = presenting;
  UIView::animate(
      duration, 0, {}, [faded, fadeIn] { faded->setAlpha(fadeIn ? 1 : 0); },
      [context](bool) { context->completeTransition(true); });
}

}  // namespace tz

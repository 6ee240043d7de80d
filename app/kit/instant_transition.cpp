/*
 * Places the incoming view at its final frame and completes at once, with no animation. A
 * dismissal completes without adding anything when the style is over-style or the screen below is
 * still attached.
 */
#include "app/kit/instant_transition.h"

#include "app/kit/transition_style.h"
#include "uikit/view.h"

namespace tz {

void InstantTransitioningAnimator::animateTransition(
    const std::shared_ptr<UIViewControllerContextTransitioning>& context) {
  const auto to = context->viewController(UITransitionContextKey::to);
  // A missing destination fails the transition.
  if (!to) {
    context->completeTransition(false);
    return;
  }
  // For an over-style transition, only a presentation adds the view.
  if (isOverStyle(*context, presenting)) {
    if (!presenting) {
      context->completeTransition(true);
      return;
    }
  } else if (to->view()->superview() && !presenting) {
    context->completeTransition(true);
    return;
  }
  const auto container = context->containerView();
  to->view()->setFrame(context->finalFrame(to.get()));
  container->addSubview(to->view());
  // Layout runs before completion, so the view is in its final state when shown.
  container->layoutIfNeeded();
  context->completeTransition(true);
}

}  // namespace tz

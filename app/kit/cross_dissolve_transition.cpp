#include "app/kit/cross_dissolve_transition.h"

#include "app/kit/transition_style.h"
#include "uikit/view.h"

namespace tz {

void CrossDissolveTransitioningAnimator::animate(
    const std::shared_ptr<UIViewControllerContextTransitioning>& context, UIViewController& from,
    UIViewController& to) {
  const auto container = context->containerView();
  const auto faded = presenting ? to.view() : from.view();
  if (presenting) {
    to.view()->setFrame(context->finalFrame(&to));
    container->addSubview(to.view());
    container->layoutIfNeeded();
  } else if (!isOverStyle(*context, false) && !to.view()->superview()) {
    container->insertSubviewBelow(to.view(), from.view().get());
  }
  faded->setAlpha(presenting ? 0 : 1);
  const bool fadeIn = presenting;
  UIView::animate(
      duration, 0, {}, [faded, fadeIn] { faded->setAlpha(fadeIn ? 1 : 0); },
      [context](bool) { context->completeTransition(true); });
}

}  // namespace tz

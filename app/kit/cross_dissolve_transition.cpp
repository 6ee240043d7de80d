#include "app/kit/cross_dissolve_transition.h"

#include "app/kit/transition_style.h"
#include "uikit/view.h"

namespace tz {

double CrossDissolveTransitioningAnimator::transitionDuration(
    const UIViewControllerContextTransitioning* context) const {
  if (!context) return 0;
  return context->isAnimated() ? duration : 0;
}

void CrossDissolveTransitioningAnimator::animateTransition(
    const std::shared_ptr<UIViewControllerContextTransitioning>& context) {
  const auto from = context->viewController(UITransitionContextKey::from);
  const auto to = context->viewController(UITransitionContextKey::to);
  if (!from || !to) {
    context->completeTransition(false);
    return;
  }
  const auto container = context->containerView();
  const auto faded = presenting ? to->view() : from->view();
  if (presenting) {
    to->view()->setFrame(context->finalFrame(to.get()));
    container->addSubview(to->view());
    container->layoutIfNeeded();
  } else if (!isOverStyle(*context, false) && !to->view()->superview()) {
    container->insertSubviewBelow(to->view(), from->view().get());
  }
  faded->setAlpha(presenting ? 0 : 1);
  const bool fadeIn = presenting;
  UIView::animate(
      duration, 0, {}, [faded, fadeIn] { faded->setAlpha(fadeIn ? 1 : 0); },
      [context](bool) { context->completeTransition(true); });
}

std::shared_ptr<UIViewControllerAnimatedTransitioning>
CrossDissolveTransitioningDelegate::animationControllerForPresented(UIViewController&,
                                                                    UIViewController&,
                                                                    UIViewController&) {
  return std::make_shared<CrossDissolveTransitioningAnimator>(duration, true);
}

std::shared_ptr<UIViewControllerAnimatedTransitioning>
CrossDissolveTransitioningDelegate::animationControllerForDismissed(UIViewController&) {
  return std::make_shared<CrossDissolveTransitioningAnimator>(duration, false);
}

}  // namespace tz

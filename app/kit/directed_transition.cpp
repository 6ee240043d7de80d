/*
 * Provides a base animator and delegates for transitions with a direction. The animator reports
 * its duration only for animated transitions. It checks that both screens exist before passing
 * them to a subclass's animate, and offers addIncomingView to place the arriving view. The
 * delegates map presenting and pushing to a forward animator, and dismissing and popping to a
 * backward one, each built by a subclass's makeAnimator.
 */
#include "app/kit/directed_transition.h"

#include "app/kit/transition_style.h"
#include "uikit/view.h"

namespace tz {

double DirectedTransitioningAnimator::transitionDuration(
    const UIViewControllerContextTransitioning* context) const {
  // A null context reads as zero duration.
  if (!context) return 0;
  return context->isAnimated() ? duration : 0;
}

void DirectedTransitioningAnimator::animateTransition(
    const std::shared_ptr<UIViewControllerContextTransitioning>& context) {
  const auto from = context->viewController(UITransitionContextKey::from);
  const auto to = context->viewController(UITransitionContextKey::to);
  // If either screen is missing, the transition completes as failed and animate is never called.
  if (!from || !to) {
    context->completeTransition(false);
    return;
  }
  animate(context, *from, *to);
}

void DirectedTransitioningAnimator::addIncomingView(UIViewControllerContextTransitioning& context,
                                                    UIViewController& from,
                                                    UIViewController& to) const {
  const auto container = context.containerView();
  if (presenting) {
    // The presented view is sized to its final frame before it is added on top.
    to.view()->setFrame(context.finalFrame(&to));
    container->addSubview(to.view());
  } else if (!isOverStyle(context, false) && !to.view()->superview()) {
    container->insertSubviewBelow(to.view(), from.view().get());
  }
}

std::shared_ptr<UIViewControllerAnimatedTransitioning>
DirectedTransitioningDelegate::animationControllerForPresented(UIViewController&, UIViewController&,
                                                               UIViewController&) {
  return makeAnimator(true);
}

std::shared_ptr<UIViewControllerAnimatedTransitioning>
DirectedTransitioningDelegate::animationControllerForDismissed(UIViewController&) {
  return makeAnimator(false);
}

std::shared_ptr<UIViewControllerAnimatedTransitioning>
DirectedNavigationDelegate::animationController(UINavigationController&,
                                                UINavigationControllerOperation operation,
                                                UIViewController&, UIViewController&) {
  switch (operation) {
    case UINavigationControllerOperation::push:
      return makeAnimator(true);
    case UINavigationControllerOperation::pop:
      return makeAnimator(false);
    // Any other operation returns null, so no animator is supplied.
    case UINavigationControllerOperation::none:
      break;
  }
  return nullptr;
}

}  // namespace tz

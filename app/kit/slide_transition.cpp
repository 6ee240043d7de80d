#include "app/kit/slide_transition.h"

#include "app/kit/transition_style.h"
#include "uikit/view.h"

namespace tz {

double SlideTransitioningAnimator::transitionDuration(
    const UIViewControllerContextTransitioning* context) const {
  if (!context) return 0;
  return context->isAnimated() ? duration : 0;
}

void SlideTransitioningAnimator::animateTransition(
    const std::shared_ptr<UIViewControllerContextTransitioning>& context) {
  const auto from = context->viewController(UITransitionContextKey::from);
  const auto to = context->viewController(UITransitionContextKey::to);
  if (!from || !to) {
    context->completeTransition(false);
    return;
  }
  const auto container = context->containerView();
  const auto toView = to->view();
  const auto fromView = from->view();
  if (presenting) {
    toView->setClipsToBounds(true);
    toView->setFrame(context->finalFrame(to.get()));
    container->addSubview(toView);
  } else if (!isOverStyle(*context, false) && !toView->superview()) {
    container->insertSubviewBelow(toView, fromView.get());
  }
  const AffineTransform inOffset = AffineTransform::translation(toView->bounds().width(), 0);
  const AffineTransform outOffset = AffineTransform::translation(-fromView->bounds().width(), 0);
  toView->setTransform(presenting ? inOffset : outOffset);
  fromView->setTransform(AffineTransform::identity());
  const bool forward = presenting;
  UIViewAnimationOptions options;
  options.curve = UIViewAnimationCurve::easeOut;
  UIView::animate(
      context->isAnimated() ? duration : 0, 0, options,
      [toView, fromView, forward, inOffset, outOffset] {
        toView->setTransform(AffineTransform::identity());
        fromView->setTransform(forward ? outOffset : inOffset);
      },
      [context, fromView](bool) {
        fromView->setTransform(AffineTransform::identity());
        context->completeTransition(true);
      });
}

std::shared_ptr<UIViewControllerAnimatedTransitioning>
SlideTransitioningDelegate::animationControllerForPresented(UIViewController&, UIViewController&,
                                                            UIViewController&) {
  return std::make_shared<SlideTransitioningAnimator>(true, duration);
}

std::shared_ptr<UIViewControllerAnimatedTransitioning>
SlideTransitioningDelegate::animationControllerForDismissed(UIViewController&) {
  return std::make_shared<SlideTransitioningAnimator>(false, duration);
}

std::shared_ptr<UIViewControllerAnimatedTransitioning>
SlideTransitioningDelegate::animationController(UINavigationController&,
                                                UINavigationControllerOperation operation,
                                                UIViewController&, UIViewController&) {
  switch (operation) {
    case UINavigationControllerOperation::push:
      return std::make_shared<SlideTransitioningAnimator>(true, duration);
    case UINavigationControllerOperation::pop:
      return std::make_shared<SlideTransitioningAnimator>(false, duration);
    case UINavigationControllerOperation::none:
      break;
  }
  return nullptr;
}

}  // namespace tz

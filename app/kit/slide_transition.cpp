/*
 * Runs the horizontal slide. The incoming view starts one width to the side, and both views
 * animate so the incoming view lands in place while the outgoing view leaves by one width the
 * other way.
 */
#include "app/kit/slide_transition.h"

#include "uikit/view.h"

namespace tz {

void SlideTransitioningAnimator::animate(
    const std::shared_ptr<UIViewControllerContextTransitioning>& context, UIViewController& from,
    UIViewController& to) {
  const auto toView = to.view();
  const auto fromView = from.view();
  if (presenting) toView->setClipsToBounds(true);
  addIncomingView(*context, from, to);
  // With a width of 390, a presentation starts the new view at +390 and ends the old one at −390.
  // Dismissal swaps the two offsets.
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
        // The leaving view's transform is reset so it is not still offset when it is shown again.
        // The transition is always reported complete.
        fromView->setTransform(AffineTransform::identity());
        context->completeTransition(true);
      });
}

}  // namespace tz

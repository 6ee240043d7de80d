/*
 * Builds a backdrop view whose blur animation is frozen at zero progress, so the effect is
 * attached but shows no blur.
 */
#include "utils/swiftui/backdrop_view.h"

namespace tz {

std::shared_ptr<UIBackdropView> UIBackdropView::make() {
  auto view = std::make_shared<UIBackdropView>(Token{});
  view->animator_ = std::make_shared<UIViewPropertyAnimator>(0, UIViewAnimationCurve::easeInOut);
  std::weak_ptr<UIBackdropView> weak = view;
  // Captured weakly because the view owns the animator, which owns this closure.
  view->animator_->addAnimations([weak] {
    if (auto self = weak.lock()) self->setEffect(UIBlurEffect{});
  });
  view->animator_->setFractionComplete(0);
  view->animator_->stopAnimation(false);
  view->animator_->finishAnimation(UIViewAnimatingPosition::current);
  return view;
}

}  // namespace tz

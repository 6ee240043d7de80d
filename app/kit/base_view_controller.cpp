/*
 * Holds a transitioning delegate strongly and tracks appearance in two published flags set from
 * the lifecycle callbacks.
 */
#include "app/kit/base_view_controller.h"

#include <utility>

namespace tz {

void BaseViewController::setStrongTransitioningDelegate(
    std::shared_ptr<UIViewControllerTransitioningDelegate> delegate) {
  strongTransitioningDelegate_ = std::move(delegate);
  // The member keeps the delegate alive, and the same pointer is then installed.
  transitioningDelegate = strongTransitioningDelegate_;
}

void BaseViewController::viewDidAppear(bool animated) {
  UIViewController::viewDidAppear(animated);
  isAppeared = true;
  // The check keeps later appearances from assigning the flag again.
  if (!isFirstAppeared.value()) isFirstAppeared = true;
}

void BaseViewController::viewWillDisappear(bool animated) {
  UIViewController::viewWillDisappear(animated);
  isAppeared = false;
}

}  // namespace tz

/*
 * Keeps the navigation bar hidden at each lifecycle point where it could return. It acts as
 * delegate of its own edge-swipe pop recognizer to gate that gesture. It forwards the status bar
 * and orientation answers to the top controller, with fixed fallbacks when there is none.
 */
#include "app/kit/base_navigation_controller.h"

#include <utility>

namespace tz {

BaseNavigationController::BaseNavigationController(
    std::shared_ptr<UIViewController> rootViewController)
    : UINavigationController(std::move(rootViewController)) {}

void BaseNavigationController::viewDidLoad() {
  UINavigationController::viewDidLoad();
  if (const auto pop = interactivePopGestureRecognizer()) {
    // Becoming the pop recognizer's delegate is what routes the gesture through
    // gestureRecognizerShouldBegin below.
    pop->delegate = std::dynamic_pointer_cast<BaseNavigationController>(shared_from_this());
  }
  setNavigationBarHidden(true, false);
}

void BaseNavigationController::viewWillAppear(bool animated) {
  UINavigationController::viewWillAppear(animated);
  setNavigationBarHidden(true, false);
}

void BaseNavigationController::viewDidLayoutSubviews() {
  UINavigationController::viewDidLayoutSubviews();
  setNavigationBarHidden(true, false);
}

bool BaseNavigationController::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
  const auto pop = interactivePopGestureRecognizer();
  if (!pop) return true;
  // Recognizers other than the pop gesture are never blocked here.
  if (&recognizer != pop.get()) return true;
  if (!swipeToPopEnabled) return false;
  if (presentedViewController()) return false;
  // Only with two or more controllers is there a screen to pop back to; a presented screen also
  // blocks the swipe above.
  return viewControllers().size() > 1;
}

bool BaseNavigationController::prefersStatusBarHidden() const {
  const auto top = topViewController();
  return top ? top->prefersStatusBarHidden() : true;
}

UIStatusBarStyle BaseNavigationController::preferredStatusBarStyle() const {
  const auto top = topViewController();
  return top ? top->preferredStatusBarStyle() : UIStatusBarStyle::defaultStyle;
}

UIInterfaceOrientationMask BaseNavigationController::supportedInterfaceOrientations() const {
  const auto top = topViewController();
  // With no top controller, every orientation is allowed.
  return top ? tz::supportedInterfaceOrientations(*top) : UIInterfaceOrientationMask::all;
}

}  // namespace tz

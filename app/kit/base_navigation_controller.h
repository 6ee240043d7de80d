#pragma once

#include <memory>

#include "app/kit/interface_orientations.h"
#include "uikit/gesture_recognizer.h"
#include "uikit/navigation_controller.h"

namespace tz {

// A navigation controller that never shows its bar, takes the appearance
// preferences of its top controller, and lets the edge swipe pop only when
// switched on and there is something to go back to.
class BaseNavigationController : public UINavigationController,
                                 public UIGestureRecognizerDelegate,
                                 public SupportsInterfaceOrientations {
 public:
  explicit BaseNavigationController(std::shared_ptr<UIViewController> rootViewController);

  // Whether the interactive edge-swipe pop may begin at all.
  bool swipeToPopEnabled = false;
  // Held for as long as the controller lives (`delegate` is weak).
  std::shared_ptr<UINavigationControllerDelegate> strongDelegate;

  bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;

  bool prefersStatusBarHidden() const override;
  UIStatusBarStyle preferredStatusBarStyle() const override;
  UIInterfaceOrientationMask supportedInterfaceOrientations() const override;
  bool prefersHomeIndicatorAutoHidden() const override { return true; }
  std::shared_ptr<UIViewController> childForHomeIndicatorAutoHidden() const override {
    return nullptr;
  }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;
};

}  // namespace tz

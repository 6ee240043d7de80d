#pragma once

#include <memory>

#include "app/kit/interface_orientations.h"
#include "combine/published.h"
#include "uikit/transitioning.h"
#include "uikit/view_controller.h"

namespace tz {

// A controller that publishes whether it is on screen and whether it has
// ever been, keeps its transition delegate alive, and fixes the app's
// appearance: portrait only, status bar shown, home indicator auto-hidden.
class BaseViewController : public UIViewController, public SupportsInterfaceOrientations {
 public:
  BaseViewController() = default;

  // True from the end of each appearance until the start of the next
  // disappearance.
  Published<bool> isAppeared{false};
  // True from the end of the first appearance on.
  Published<bool> isFirstAppeared{false};

  const std::shared_ptr<UIViewControllerTransitioningDelegate>& strongTransitioningDelegate()
      const {
    return strongTransitioningDelegate_;
  }
  // Holds the delegate and installs it as the transitioning delegate.
  void setStrongTransitioningDelegate(
      std::shared_ptr<UIViewControllerTransitioningDelegate> delegate);

  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  bool prefersStatusBarHidden() const override { return false; }
  UIStatusBarStyle preferredStatusBarStyle() const override {
    return UIStatusBarStyle::defaultStyle;
  }
  bool prefersHomeIndicatorAutoHidden() const override { return true; }
  UIInterfaceOrientationMask supportedInterfaceOrientations() const override {
    return UIInterfaceOrientationMask::portrait;
  }

 private:
  std::shared_ptr<UIViewControllerTransitioningDelegate> strongTransitioningDelegate_;
};

}  // namespace tz

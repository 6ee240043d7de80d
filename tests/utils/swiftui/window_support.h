#pragma once

#include <memory>

#include "uikit/application.h"
#include "uikit/screen.h"
#include "uikit/view_controller.h"
#include "uikit/window.h"
#include "uikit/window_scene.h"

namespace tz::testing {

// A foreground-active scene of the shared application with a key window
// showing `root`; the application is reset when the holder goes.
class KeyWindow {
 public:
  explicit KeyWindow(const std::shared_ptr<UIViewController>& root) {
    UIScreen::main().reset();
    UIApplication::shared().reset();
    scene_ = std::make_shared<UIWindowScene>();
    scene_->setActivationState(UISceneActivationState::foregroundActive);
    UIApplication::shared().connect(scene_);
    window_ = std::make_shared<UIWindow>(scene_);
    window_->setRootViewController(root);
    window_->makeKeyAndVisible();
    window_->layoutIfNeeded();
  }
  ~KeyWindow() { UIApplication::shared().reset(); }
  KeyWindow(const KeyWindow&) = delete;
  KeyWindow& operator=(const KeyWindow&) = delete;

  const std::shared_ptr<UIWindow>& window() const { return window_; }

 private:
  std::shared_ptr<UIWindowScene> scene_;
  std::shared_ptr<UIWindow> window_;
};

}  // namespace tz::testing

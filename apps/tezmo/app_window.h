#pragma once

#include <memory>

#include "uikit/view_controller.h"
#include "uikit/window.h"
#include "uikit/window_scene.h"

namespace tz {

// The app's one window scene and its key window showing `root`, connected to
// the shared application. The scene stays connected while this lives.
class AppWindow {
 public:
  explicit AppWindow(std::shared_ptr<UIViewController> root);
  ~AppWindow();
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;

  const std::shared_ptr<UIWindow>& window() const { return window_; }

 private:
  std::shared_ptr<UIWindowScene> scene_;
  std::shared_ptr<UIWindow> window_;
};

// The permission prompts as alerts in the key window, and the settings URL
// opening the permission page there.
void installWindowPrompts();

// For a run with nobody at the window (snapshots): every prompt finds no one
// to ask, unless the environment fixes the answers.
void installUnattendedPrompts();

// The interface and code fonts of the app.
void installAppFonts();

}  // namespace tz

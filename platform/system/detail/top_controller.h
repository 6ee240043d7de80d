#pragma once

#include <memory>

#include "uikit/application.h"
#include "uikit/window.h"

namespace tz::detail {

// The key window's root controller followed to the top-most controller it
// presents; none without a key window.
inline std::shared_ptr<UIViewController> topMostController(UIApplication& application) {
  auto window = application.keyWindow();
  if (!window) return nullptr;
  auto controller = window->rootViewController();
  while (controller && controller->presentedViewController()) {
    controller = controller->presentedViewController();
  }
  return controller;
}

}  // namespace tz::detail

/*
 * Finds the foreground scene, its key window and the controller on top of its presentation chain,
 * and uses them to present controllers, change appearance and open URLs. Each lookup builds on the
 * previous one and returns null as soon as a step finds nothing, so callers only need to check the
 * final result. presentOnTop applies this chain to the shared application and reports a soft
 * assertion when nothing is found.
 */
#include "utils/uikit/application_helpers.h"

#include "utils/core/soft_assertion.h"

namespace tz {

std::shared_ptr<UIScene> activeScene(const UIApplication& application) {
  for (const auto& scene : application.connectedScenes()) {
    auto state = scene->activationState();
    // Scenes are checked in the order connectedScenes returns them. The first foreground match is
    // returned, even if a later scene is active and this one is inactive.
    if (state == UISceneActivationState::foregroundActive ||
        state == UISceneActivationState::foregroundInactive) {
      return scene;
    }
  }
  return nullptr;
}

std::shared_ptr<UIWindowScene> activeWindowScene(const UIApplication& application) {
  // A foreground scene that is not a window scene yields null here; no further scene is searched.
  return std::dynamic_pointer_cast<UIWindowScene>(activeScene(application));
}

std::shared_ptr<UIWindow> activeKeyWindow(const UIApplication& application) {
  auto scene = activeWindowScene(application);
  if (!scene) return nullptr;
  for (const auto& window : scene->windows()) {
    if (window->isKeyWindow()) return window;
  }
  return nullptr;
}

std::shared_ptr<UIViewController> topViewController(const UIApplication& application) {
  auto window = activeKeyWindow(application);
  if (!window) return nullptr;
  auto root = window->rootViewController();
  if (!root) return nullptr;
  return topmostPresented(root);
}

std::shared_ptr<UIViewController> topmostPresented(
    const std::shared_ptr<UIViewController>& controller) {
  auto top = controller;
  // The loop stops at the first controller that presents nothing; a null start returns null.
  while (top) {
    auto presented = top->presentedViewController();
    if (!presented) break;
    top = presented;
  }
  return top;
}

void overrideUserInterfaceStyle(const UIApplication& application, UIUserInterfaceStyle style) {
  for (const auto& scene : application.connectedScenes()) {
    auto windowScene = std::dynamic_pointer_cast<UIWindowScene>(scene);
    if (!windowScene) continue;
    auto windows = windowScene->windows();
    for (const auto& window : windows) window->setOverrideUserInterfaceStyle(style);
  }
}

bool openIfPossible(UIApplication& application, const URL& url) {
  bool can = application.canOpenURL(url);
  // Open is called with empty options and no completion, so whether the open succeeded is not
  // reported.
  if (can) application.open(url, {}, {});
  return can;
}

bool openSettings(UIApplication& application) {
  auto url = URL::parse(UIApplicationOpenSettingsURLString);
  if (!url) return false;
  return openIfPossible(application, *url);
}

void presentOnTop(const std::shared_ptr<UIViewController>& controller, bool animated,
                  std::function<void()> completion) {
  auto top = topViewController(UIApplication::shared());
  if (!top) {
    softAssertionFailure("no application root view controller to push from");
    return;
  }
  top->present(controller, animated, std::move(completion));
}

}  // namespace tz

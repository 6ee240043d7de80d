#pragma once

#include <functional>
#include <memory>

#include "foundation/url.h"
#include "uikit/application.h"
#include "uikit/trait_collection.h"
#include "uikit/view_controller.h"
#include "uikit/window.h"
#include "uikit/window_scene.h"

namespace tz {

// The first connected scene in the foreground (active or inactive).
std::shared_ptr<UIScene> activeScene(const UIApplication& application);
// activeScene when it shows windows.
std::shared_ptr<UIWindowScene> activeWindowScene(const UIApplication& application);
// The key window of activeWindowScene.
std::shared_ptr<UIWindow> activeKeyWindow(const UIApplication& application);
// The root controller of activeKeyWindow followed through what it presents.
std::shared_ptr<UIViewController> topViewController(const UIApplication& application);
// The last controller of the chain of presented controllers starting here.
std::shared_ptr<UIViewController> topmostPresented(
    const std::shared_ptr<UIViewController>& controller);

// Sets the appearance of every window of every window scene, whatever its state.
void overrideUserInterfaceStyle(const UIApplication& application, UIUserInterfaceStyle style);

// Opens the URL when the application can; returns whether it could.
bool openIfPossible(UIApplication& application, const URL& url);
// Opens the app's page in the system settings; false when that cannot be opened.
bool openSettings(UIApplication& application);

// Presents the controller from the shared application's top controller;
// without one it reports a soft assertion and presents nothing.
void presentOnTop(const std::shared_ptr<UIViewController>& controller, bool animated,
                  std::function<void()> completion = {});

}  // namespace tz

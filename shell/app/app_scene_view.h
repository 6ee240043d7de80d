#pragma once

#include <functional>
#include <memory>

#include "shell/app/app_scene_view_model.h"
#include "swiftui/context.h"
#include "swiftui/view.h"
#include "uikit/view_controller.h"

namespace tz {

// The root view of the app's window: the home scene once the user is
// onboard, else the onboarding flow. The switch follows the stored flag at
// once, without a transition.
struct AppSceneView {
  // How the model and the two worlds are made; the defaults are the app's.
  std::function<std::shared_ptr<AppSceneViewModel>()> makeModel = [] {
    return std::make_shared<AppSceneViewModel>();
  };
  std::function<std::shared_ptr<UIViewController>()> makeHome;
  std::function<ui::View()> makeOnboarding;

  ui::View body(ui::Context& context) const;

  // The app's scene: HomeScene and the onboarding flow.
  static AppSceneView live();
};

}  // namespace tz

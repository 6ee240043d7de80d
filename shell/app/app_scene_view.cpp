#include "shell/app/app_scene_view.h"

#include "shell/app/onboarding_entry.h"
#include "shell/home/home_scene.h"
#include "utils/swiftui/ui_kit_containers.h"

namespace tz {

AppSceneView AppSceneView::live() {
  AppSceneView scene;
  scene.makeHome = [] { return std::make_shared<HomeScene>(); };
  scene.makeOnboarding = [] { return makeOnboardingSceneView(); };
  return scene;
}

ui::View AppSceneView::body(ui::Context& context) const {
  auto model = context.stateObject(makeModel);
  if (model->onboard.value()) {
    // Made when the container first needs it; later updates keep it.
    UIViewControllerContainer<UIViewController> home{[](UIViewController&) {}, makeHome};
    return ui::ZStack({ui::View(home).ignoresSafeArea().id("home")});
  }
  return ui::ZStack({makeOnboarding().id("onboarding")});
}

}  // namespace tz

/*
 * Builds the window's root as a ZStack: home or onboarding, chosen by the model's onboard flag,
 * with the save-failure notice stacked above while saves are owed.
 */
#include "shell/app/app_scene_view.h"

#include <utility>
#include <vector>

#include "shell/app/onboarding_entry.h"
#include "shell/app/save_failure_notice.h"
#include "shell/home/home_scene.h"
#include "utils/swiftui/ui_kit_containers.h"

namespace tz {

AppSceneView AppSceneView::live() {
  AppSceneView scene;
  // live sets only the two scene factories; makeModel keeps its default.
  scene.makeHome = [] { return std::make_shared<HomeScene>(); };
  scene.makeOnboarding = [] { return makeOnboardingSceneView(); };
  return scene;
}

ui::View AppSceneView::body(ui::Context& context) const {
  auto model = context.stateObject(makeModel);
  std::vector<ui::View> layers;
  if (model->onboard.value()) {
    // Made when the container first needs it; later updates keep it.
    UIViewControllerContainer<UIViewController> home{[](UIViewController&) {}, makeHome};
    layers.push_back(ui::View(home).ignoresSafeArea().id("home"));
  } else {
    layers.push_back(makeOnboarding().id("onboarding"));
  }
  if (const auto& owed = model->owedSaves.value()) {
    // The notice is pushed last so it is stacked above whichever scene is shown.
    layers.push_back(saveFailureNotice(*owed).id("save-failure-notice"));
  }
  return ui::ZStack(std::move(layers));
}

}  // namespace tz

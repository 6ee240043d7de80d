/*
 * Connects the scene model to the app's settings and failed saves. The onboard flag and the owed
 * saves are copied into published fields, each theme change is applied to the application as an
 * interface-style override, and a settings reset is announced on a later main-queue turn. The
 * model owns the subscriptions.
 */
#include "shell/app/app_scene_view_model.h"

#include "dispatch/main_queue.h"
#include "shell/app/settings_reset_notice.h"
#include "shell/startup/app_world.h"
#include "utils/uikit/application_helpers.h"

namespace tz {

UIUserInterfaceStyle interfaceStyle(Theme theme) {
  switch (theme) {
    case Theme::automatic:
      // automatic gives unspecified, so no style is forced.
      return UIUserInterfaceStyle::unspecified;
    case Theme::light:
      return UIUserInterfaceStyle::light;
    case Theme::dark:
      return UIUserInterfaceStyle::dark;
  }
  return UIUserInterfaceStyle::unspecified;
}

AppSceneViewModel::AppSceneViewModel()
    : AppSceneViewModel(AppWorld::shared().settings, UIApplication::shared(),
                        AppWorld::shared().saveFailures, UserDefaults::standard()->keptAside()) {}

AppSceneViewModel::AppSceneViewModel(std::shared_ptr<AppSettings> settings,
                                     UIApplication& application,
                                     const std::shared_ptr<SaveFailures>& saveFailures,
                                     std::optional<std::filesystem::path> settingsKeptAside)
    : saveFailureAlerts(saveFailures ? std::make_unique<SaveFailureAlerts>(saveFailures)
                                     : nullptr) {
  // Once the window shows what it starts with.
  if (settingsKeptAside) {
    // The path is copied into the block because the constructor argument is gone by the time the
    // block runs.
    MainQueue::shared().async([aside = *settingsKeptAside] { showSettingsReset(aside); });
  }
  // Both subscriptions live in the model's own set and end with it.
  auto onboardSubscription =
      settings->onboard.publisher().sink([this](bool value) { onboard = value; });
  // The lambda holds a raw pointer, so the application must outlive this subscription.
  UIApplication* app = &application;
  auto themeSubscription = settings->theme.publisher().sink(
      [app](Theme theme) { overrideUserInterfaceStyle(*app, interfaceStyle(theme)); });
  modifyCancellables([&](CancellableSet& set) {
    set.insert(std::move(onboardSubscription));
    set.insert(std::move(themeSubscription));
    // Without failures there is no owed-saves subscription, so owedSaves stays nullopt and no
    // notice appears.
    if (saveFailures) {
      set.insert(saveFailures->owed().publisher().sink(
          [this](const std::optional<OwedSaves>& owed) { owedSaves = owed; }));
    }
  });
}

}  // namespace tz

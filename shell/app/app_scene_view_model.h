#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "app/files/save_failures.h"
#include "app/settings/app_settings.h"
#include "combine/observable_object.h"
#include "combine/published.h"
#include "shell/app/save_failure_alert.h"
#include "uikit/application.h"
#include "utils/core/has_cancellables.h"

namespace tz {

// Mirrors the stored onboarding flag and applies the stored theme to every
// window of the application, now and at each change; shows the failed saves
// of the user's data and follows what they still owe, and once, when the
// settings file could not be read and was kept aside at `settingsKeptAside`,
// that the settings start anew.
class AppSceneViewModel : public ObservableObject, public HasCancellables {
 public:
  // The app's settings, failed saves and the shared application.
  AppSceneViewModel();
  AppSceneViewModel(std::shared_ptr<AppSettings> settings, UIApplication& application,
                    const std::shared_ptr<SaveFailures>& saveFailures = nullptr,
                    std::optional<std::filesystem::path> settingsKeptAside = std::nullopt);

  // A copy of the settings' onboarding flag; never written by the scene.
  Published<bool> onboard{this, false};
  // A copy of what the failed saves still owe; the scene shows a notice
  // while there is any.
  Published<std::optional<OwedSaves>> owedSaves{this, std::nullopt};
  // The alerts of the failed saves; none without failed saves to follow.
  const std::unique_ptr<SaveFailureAlerts> saveFailureAlerts;
};

// The platform's interface style for a theme: unspecified, light or dark.
UIUserInterfaceStyle interfaceStyle(Theme theme);

}  // namespace tz

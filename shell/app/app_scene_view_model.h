#pragma once

#include <memory>

#include "app/settings/app_settings.h"
#include "combine/observable_object.h"
#include "combine/published.h"
#include "uikit/application.h"
#include "utils/core/has_cancellables.h"

namespace tz {

// Mirrors the stored onboarding flag and applies the stored theme to every
// window of the application, now and at each change.
class AppSceneViewModel : public ObservableObject, public HasCancellables {
 public:
  // The app's settings and the shared application.
  AppSceneViewModel();
  AppSceneViewModel(std::shared_ptr<AppSettings> settings, UIApplication& application);

  // A copy of the settings' onboarding flag; never written by the scene.
  Published<bool> onboard{this, false};
};

// The platform's interface style for a theme: unspecified, light or dark.
UIUserInterfaceStyle interfaceStyle(Theme theme);

}  // namespace tz

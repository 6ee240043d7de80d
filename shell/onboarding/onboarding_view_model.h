#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/remote_settings/remote_settings.h"
#include "combine/cancellable.h"
#include "combine/observable_object.h"
#include "combine/published.h"
#include "dispatch/main_queue.h"
#include "shell/onboarding/onboarding_services.h"
#include "system/permission_center.h"
#include "utils/core/has_cancellables.h"

namespace tz {

// The model of the onboarding: the live remote settings (whether the second
// page shows) and the one-time start sequence, run once per model:
//  1. the tracking prompt;
//  2. analytics enabled, "Tracking Permision" {"Status"} logged once ever;
//  3. the notification prompt, only while that permission is undetermined;
//  4. a wait of 3 seconds while the remote configuration has not arrived
//     (none once it has);
//  5. the remote start theme becomes the user's theme, unless the user chose
//     one meanwhile, and the consent follows the tracking answer.
// The sequence keeps the model alive until it ends, so it finishes after the
// onboarding has left the screen. Main queue only.
class OnboardingViewModel : public ObservableObject,
                            public HasCancellables,
                            public std::enable_shared_from_this<OnboardingViewModel> {
 public:
  static constexpr double kRemoteSettingsWait = 3;

  static std::shared_ptr<OnboardingViewModel> make(OnboardingServices services);

  // Set when the start sequence has begun.
  Published<bool> requestedPermissions{this, false};
  // The current remote settings, following every later value.
  Published<RemoteSettings> remoteSettings{this, RemoteSettings{}};

  // Starts the sequence unless it has begun before.
  void requestPermissions();
  // The sequence's last step: theme and consent.
  void applyRemoteStart();

  const OnboardingServices& services() const { return services_; }
  // Whether the sequence has run to its end.
  bool finishedSequence() const { return finished_; }

  // The "Status" of "Tracking Permision" for a tracking answer.
  static std::string trackingStatusText(PermissionStatus status);

 private:
  explicit OnboardingViewModel(OnboardingServices services);
  void trackingAnswered(PermissionStatus status);
  void askNotifications();
  void waitForRemoteSettings();

  OnboardingServices services_;
  std::optional<PermissionStatus> trackingAnswer_;
  bool themeChosenMeanwhile_ = false;
  bool finished_ = false;
  AnyCancellable themeWatch_;
  ScheduledWork wait_;
};

}  // namespace tz

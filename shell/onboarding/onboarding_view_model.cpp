/*
 * Runs the start sequence as a chain of calls: `requestPermissions`, `trackingAnswered`,
 * `askNotifications`, `waitForRemoteSettings`, `applyRemoteStart`. Each asynchronous step resumes
 * on the main queue and holds a shared_ptr to the model. Models come only from `make`, because the
 * steps call `shared_from_this`. A theme subscription runs from the start until the last step, to
 * record whether the user picked a theme in the meantime.
 */
#include "shell/onboarding/onboarding_view_model.h"

#include <utility>

#include "app/settings/consent_status.h"
#include "dispatch/weak_guard.h"

namespace tz {

namespace {
constexpr UNAuthorizationOptions kNotificationOptions{
    UNAuthorizationOptions::alert | UNAuthorizationOptions::sound | UNAuthorizationOptions::badge};
}  // namespace

OnboardingViewModel::OnboardingViewModel(OnboardingServices services)
    : services_(std::move(services)) {
  // Takes the value present when the model is built; without a value reader the defaults stay.
  if (services_.remoteSettings.value) remoteSettings = services_.remoteSettings.value();
}

std::shared_ptr<OnboardingViewModel> OnboardingViewModel::make(OnboardingServices services) {
  std::shared_ptr<OnboardingViewModel> model(new OnboardingViewModel(std::move(services)));
  if (model->services_.remoteSettings.asPublisher) {
    // `dropFirst` skips the publisher's first value, so only later values overwrite
    // `remoteSettings`. `store` ties the subscription to the model.
    store(model->services_.remoteSettings.asPublisher().dropFirst().sink(guardWeak(
              model, [](OnboardingViewModel& self,
                        const RemoteSettings& settings) { self.remoteSettings = settings; })),
          *model);
  }
  return model;
}

std::string OnboardingViewModel::trackingStatusText(PermissionStatus status) {
  switch (status) {
    case PermissionStatus::notDetermined:
      return "not-determinted";
    case PermissionStatus::restricted:
      return "restricted";
    case PermissionStatus::denied:
      return "denied";
    case PermissionStatus::authorized:
      return "authorized";
    // Limited has no text of its own and ends as "unknown".
    case PermissionStatus::limited:
      break;
  }
  return "unknown";
}

void OnboardingViewModel::requestPermissions() {
  // A second start, for example from both appear and became-active, returns here.
  if (requestedPermissions.value()) return;
  requestedPermissions = true;
  // The watch stays open until `applyRemoteStart` cancels it.
  if (services_.settings) {
    // Any theme stored from now on is the user's choice, which the start
    // theme must not overwrite.
    themeWatch_ = services_.settings->theme.publisher().dropFirst().sink(
        [this](const Theme&) { themeChosenMeanwhile_ = true; });
  }
  auto self = shared_from_this();
  // With no tracking request the answer counts as notDetermined, which later yields a consent of
  // disagreed.
  if (!services_.requestTracking) {
    trackingAnswered(PermissionStatus::notDetermined);
    return;
  }
  services_.requestTracking([self](PermissionStatus status) {
    // The model is carried into the main-queue block, so it stays alive until the answer is
    // handled.
    MainQueue::shared().async([self, status] { self->trackingAnswered(status); });
  });
}

void OnboardingViewModel::trackingAnswered(PermissionStatus status) {
  trackingAnswer_ = status;
  if (services_.analytics) {
    // Analytics is enabled whatever the answer is.
    services_.analytics->setEnabled(true);
    services_.analytics->log(AnalyticsEvent::plain("Tracking Permision",
                                                   {{"Status", trackingStatusText(status)}}, true));
  }
  askNotifications();
}

void OnboardingViewModel::askNotifications() {
  // Without a status reader the permission does not count as undetermined, so no prompt is shown.
  const bool undetermined =
      services_.notificationStatus &&
      services_.notificationStatus() == NotificationsClient::AuthorizationStatus::notDetermined;
  if (!undetermined || !services_.authorizeNotifications) {
    waitForRemoteSettings();
    return;
  }
  auto self = shared_from_this();
  // The result is ignored; the sequence goes on either way.
  services_.authorizeNotifications(kNotificationOptions, [self](bool) {
    MainQueue::shared().async([self] { self->waitForRemoteSettings(); });
  });
}

void OnboardingViewModel::waitForRemoteSettings() {
  const bool remote = services_.remoteSettings.value &&
                      services_.remoteSettings.value().source == RemoteSettings::Source::remote;
  auto self = shared_from_this();
  // No wait once remote settings have arrived, otherwise `kRemoteSettingsWait` seconds. The
  // scheduled work is kept in `wait_`.
  wait_ = MainQueue::shared().asyncAfter(remote ? 0 : kRemoteSettingsWait,
                                         [self] { self->applyRemoteStart(); });
}

void OnboardingViewModel::applyRemoteStart() {
  // Read at the end, so settings that arrived during the wait are the ones applied.
  const RemoteSettings current =
      services_.remoteSettings.value ? services_.remoteSettings.value() : RemoteSettings{};
  // Cancelled before the theme write below, so that write is not taken as the user's choice.
  themeWatch_.cancel();
  if (services_.settings) {
    if (!themeChosenMeanwhile_) services_.settings->theme = current.startTheme;
    // Only an authorized tracking answer agrees; any other answer, or no answer, disagrees.
    services_.settings->consentStatus = trackingAnswer_ == PermissionStatus::authorized
                                            ? ConsentStatus::agreed
                                            : ConsentStatus::disagreed;
  }
  finished_ = true;
}

}  // namespace tz

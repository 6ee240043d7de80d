#include "shell/onboarding/onboarding_services.h"

#include "dispatch/main_queue.h"
#include "shell/startup/app_world.h"
#include "system/user_notification_center.h"
#include "uikit/application.h"
#include "uikit/window_scene.h"

namespace tz {

namespace {

// The notification prompt is the permission centre's alert in the window;
// the notification centre then takes the user's answer as its own.
std::function<void(UNAuthorizationOptions, std::function<void(bool)>)>
askingThroughPermissionCenter(const NotificationsClient& client) {
  auto authorize = client.authorize;
  return [authorize](UNAuthorizationOptions options, std::function<void(bool)> completion) {
    PermissionCenter::shared()->request(
        PermissionKind::notifications, [authorize, options, completion](PermissionStatus status) {
          MainQueue::shared().async([authorize, options, completion, status] {
            if (status == PermissionStatus::notDetermined || !authorize) {
              // Nobody could be asked: the permission stays undetermined.
              if (completion) completion(false);
              return;
            }
            UserNotificationCenter::current()->setPermissionAnswer(
                status == PermissionStatus::authorized
                    ? UserNotificationCenter::PermissionAnswer::grant
                    : UserNotificationCenter::PermissionAnswer::deny);
            authorize(options, completion);
          });
        });
  };
}

bool applicationIsActive() {
  for (const auto& scene : UIApplication::shared().connectedScenes()) {
    const UISceneActivationState state = scene->activationState();
    if (state == UISceneActivationState::background ||
        state == UISceneActivationState::foregroundInactive) {
      return false;
    }
  }
  return true;
}

}  // namespace

OnboardingServices OnboardingServices::live() {
  AppWorld& world = AppWorld::shared();
  OnboardingServices services;
  services.settings = world.settings;
  services.remoteSettings = world.remoteSettings;
  services.analytics = world.analytics;
  services.requestTracking = [](std::function<void(PermissionStatus)> completion) {
    PermissionCenter::shared()->request(PermissionKind::tracking, std::move(completion));
  };
  services.notificationStatus = world.notifications->client.authorizationStatus;
  services.authorizeNotifications = askingThroughPermissionCenter(world.notifications->client);
  services.isAppActive = applicationIsActive;
  return services;
}

}  // namespace tz

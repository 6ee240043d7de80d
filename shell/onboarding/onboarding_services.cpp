/*
 * Connects onboarding to the app. `live` fills the services from AppWorld and the shared
 * permission centre. The notification request is composed so that the permission centre's answer
 * is given to the notification centre before the client's own `authorize` runs. The answer is
 * handled on the main queue before either centre's state or the completion is touched.
 */
#include "shell/onboarding/onboarding_services.h"

#include "dispatch/main_queue.h"
#include "shell/startup/app_world.h"
#include "uikit/application.h"
#include "uikit/window_scene.h"

namespace tz {

namespace {

bool applicationIsActive() {
  // Any scene that is in the background or inactive in the foreground makes the app count as not
  // active. With no connected scenes the result is true.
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

std::function<void(UNAuthorizationOptions, std::function<void(bool)>)>
notificationRequestThroughPermissionCenter(
    std::shared_ptr<PermissionCenter> permissions,
    std::shared_ptr<UserNotificationCenter> notifications,
    std::function<void(UNAuthorizationOptions, std::function<void(bool)>)> authorize) {
  return [permissions, notifications, authorize](UNAuthorizationOptions options,
                                                 std::function<void(bool)> completion) {
    permissions->request(PermissionKind::notifications, [notifications, authorize, options,
                                                         completion](PermissionStatus status) {
      // The permission centre may answer on any thread, so the rest runs on the main queue.
      MainQueue::shared().async([notifications, authorize, options, completion, status] {
        // The notification centre is not told anything in this case, and the caller gets false.
        if (status == PermissionStatus::notDetermined || !authorize) {
          if (completion) completion(false);
          return;
        }
        // Every status other than authorized, such as denied, restricted or limited, is recorded
        // as deny.
        notifications->setPermissionAnswer(status == PermissionStatus::authorized
                                               ? UserNotificationCenter::PermissionAnswer::grant
                                               : UserNotificationCenter::PermissionAnswer::deny);
        authorize(options, completion);
      });
    });
  };
}

OnboardingServices OnboardingServices::live() {
  AppWorld& world = AppWorld::shared();
  OnboardingServices services;
  services.settings = world.settings;
  services.remoteSettings = world.remoteSettings;
  services.analytics = world.analytics;
  // The completion is passed straight through, on whatever thread the permission centre answers.
  services.requestTracking = [](std::function<void(PermissionStatus)> completion) {
    PermissionCenter::shared()->request(PermissionKind::tracking, std::move(completion));
  };
  services.notificationStatus = world.notifications->client.authorizationStatus;
  services.authorizeNotifications = notificationRequestThroughPermissionCenter(
      PermissionCenter::shared(), UserNotificationCenter::current(),
      world.notifications->client.authorize);
  // Asked each time onboarding appears.
  services.isAppActive = applicationIsActive;
  return services;
}

}  // namespace tz

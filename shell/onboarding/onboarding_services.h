#pragma once

#include <functional>
#include <memory>

#include "app/analytics/analytics.h"
#include "app/notifications/notifications_client.h"
#include "app/remote_settings/remote_settings.h"
#include "app/settings/app_settings.h"
#include "combine/notification_center.h"
#include "system/permission_center.h"
#include "system/user_notification_center.h"

namespace tz {

// What onboarding works with; the app passes its own services, tests
// scripted fakes.
struct OnboardingServices {
  using TrackingRequest = std::function<void(std::function<void(PermissionStatus)>)>;

  std::shared_ptr<AppSettings> settings;
  RemoteSettingsClient<RemoteSettings> remoteSettings =
      RemoteSettingsClient<RemoteSettings>::constant(RemoteSettings{});
  // Receives the onboarding's events and is enabled by its permission
  // sequence; null logs nothing.
  std::shared_ptr<Analytics> analytics;
  // Asks for the tracking permission; the answer may come on any thread.
  TrackingRequest requestTracking;
  // The notification permission the notifications client keeps, and its
  // request for it (the answer may come on any thread).
  std::function<NotificationsClient::AuthorizationStatus()> notificationStatus;
  std::function<void(UNAuthorizationOptions, std::function<void(bool)>)> authorizeNotifications;
  // Whether the app is in front now.
  std::function<bool()> isAppActive = [] { return true; };
  // Where the application announces that it became active; never null.
  const NotificationCenter* notificationCenter = &NotificationCenter::defaultCenter();

  // The app's own: AppWorld's settings, remote settings, analytics and
  // notifications client, with both prompts asked through the permission
  // centre in the window.
  static OnboardingServices live();
};

// The app's notification request: the permission centre's prompt decides,
// then the notification centre takes that answer as the user's and
// `authorize` (the notifications client's) asks it, so the client records
// the permission and its event. When nobody could be asked the permission
// stays undetermined and the answer is false.
std::function<void(UNAuthorizationOptions, std::function<void(bool)>)>
notificationRequestThroughPermissionCenter(
    std::shared_ptr<PermissionCenter> permissions,
    std::shared_ptr<UserNotificationCenter> notifications,
    std::function<void(UNAuthorizationOptions, std::function<void(bool)>)> authorize);

}  // namespace tz

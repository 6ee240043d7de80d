/*
 * Stores the notification permission as its raw name in the user defaults and announces each
 * change on the subject; the centre's delegate callbacks are passed on as events that carry the
 * system's completion handlers for subscribers to call.
 */
#include "app/notifications/live_notifications_client.h"

#include "combine/notification_center.h"
#include "dispatch/weak_guard.h"

namespace tz {

using Event = NotificationsClient::DelegateEvent;

LiveNotificationsClient::AuthorizationStatus LiveNotificationsClient::cachedStatus() const {
  auto raw = defaults->string(NotificationsClient::kAuthorizationStatusKey);
  if (raw == "denied") return AuthorizationStatus::denied;
  if (raw == "authorized") return AuthorizationStatus::authorized;
  return AuthorizationStatus::notDetermined;
}

void LiveNotificationsClient::updateStatus(AuthorizationStatus status) {
  // Comparing with the stored value means an unchanged status neither writes nor announces; with
  // nothing stored, notDetermined counts as no change.
  if (rawValue(cachedStatus()) == rawValue(status)) return;
  // Stored before sending, so a subscriber reading cachedStatus sees the new value.
  defaults->set(NotificationsClient::kAuthorizationStatusKey, std::string(rawValue(status)));
  publisher.send(Event{Event::DidChangeAuthorization{status}});
}

LiveNotificationsClient::AuthorizationStatus LiveNotificationsClient::statusFor(
    UNAuthorizationStatus system) {
  switch (system) {
    case UNAuthorizationStatus::authorized:
      return AuthorizationStatus::authorized;
    case UNAuthorizationStatus::notDetermined:
      return AuthorizationStatus::notDetermined;
    // Every other system status counts as denied.
    default:
      return AuthorizationStatus::denied;
  }
}

void LiveNotificationsClient::refreshStatus() {
  // The answer goes through updateStatus, so it announces only when the permission changed.
  center->getNotificationSettings(guardWeakOnMain(
      *this, [](LiveNotificationsClient& self, const UNNotificationSettings& settings) {
        self.updateStatus(statusFor(settings.authorizationStatus));
      }));
}

void LiveNotificationsClient::willPresent(
    UserNotificationCenter&, const UNNotification& notification,
    std::function<void(UNNotificationPresentationOptions)> completion) {
  // The completion is moved into the event; nothing here calls it.
  publisher.send(Event{Event::WillPresent{notification, std::move(completion)}});
}

void LiveNotificationsClient::didReceive(UserNotificationCenter&,
                                         const UNNotificationResponse& response,
                                         std::function<void()> completion) {
  publisher.send(Event{Event::DidReceive{response, std::move(completion)}});
}

void LiveNotificationsClient::openSettings(UserNotificationCenter&,
                                           const std::optional<UNNotification>& notification) {
  publisher.send(Event{Event::OpenSettings{notification}});
}

}  // namespace tz

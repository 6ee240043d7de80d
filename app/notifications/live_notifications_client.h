#pragma once

#include <memory>

#include "app/notifications/notifications_client.h"
#include "combine/cancellable.h"
#include "combine/subject.h"

namespace tz {

// The notification centre's delegate behind NotificationsClient::live: keeps
// the last known permission in the user defaults and publishes the centre's
// events.
class LiveNotificationsClient : public UserNotificationCenterDelegate,
                                public std::enable_shared_from_this<LiveNotificationsClient> {
 public:
  using AuthorizationStatus = NotificationsClient::AuthorizationStatus;

  LiveNotificationsClient(std::shared_ptr<UserNotificationCenter> center,
                          std::shared_ptr<UserDefaults> defaults)
      : center(std::move(center)), defaults(std::move(defaults)) {}

  // The stored permission; a missing or unknown value is notDetermined.
  AuthorizationStatus cachedStatus() const;
  // Stores and announces `status` when it differs from the stored one.
  void updateStatus(AuthorizationStatus status);
  // Asks the centre; the answer is applied on the main queue.
  void refreshStatus();

  static AuthorizationStatus statusFor(UNAuthorizationStatus system);

  void willPresent(UserNotificationCenter& center, const UNNotification& notification,
                   std::function<void(UNNotificationPresentationOptions)> completion) override;
  void didReceive(UserNotificationCenter& center, const UNNotificationResponse& response,
                  std::function<void()> completion) override;
  void openSettings(UserNotificationCenter& center,
                    const std::optional<UNNotification>& notification) override;

  PassthroughSubject<NotificationsClient::DelegateEvent> publisher;
  std::shared_ptr<UserNotificationCenter> center;
  std::shared_ptr<UserDefaults> defaults;
  AnyCancellable didBecomeActiveCancellable;
};

}  // namespace tz

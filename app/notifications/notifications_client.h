#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>

#include "app/notifications/completion_awaitable.h"
#include "combine/application_notifications.h"
#include "combine/publisher.h"
#include "foundation/error.h"
#include "foundation/user_defaults.h"
#include "system/user_notification_center.h"

namespace tz {

// The app's road to the system's notifications: the permission, asking for
// it, scheduling and cancelling, and the notification centre's events.
struct NotificationsClient {
  enum class AuthorizationStatus { notDetermined, denied, authorized };

  // The user-defaults key of the last known permission.
  static constexpr const char* kAuthorizationStatusKey =
      "com.orvel-works.notifications.authorizationStatus";

  struct DelegateEvent {
    struct DidChangeAuthorization {
      AuthorizationStatus status;
    };
    // A notification about to be shown while the app is in front; the
    // completion is the system's handler, for a subscriber to call.
    struct WillPresent {
      UNNotification notification;
      std::function<void(UNNotificationPresentationOptions)> completion;
    };
    // The user opened or acted on a notification.
    struct DidReceive {
      UNNotificationResponse response;
      std::function<void()> completionHandler;
    };
    // The user asked for the app's notification settings.
    struct OpenSettings {
      std::optional<UNNotification> notification;
    };
    std::variant<DidChangeAuthorization, WillPresent, DidReceive, OpenSettings> value;
  };

  std::function<AuthorizationStatus()> authorizationStatus;
  std::function<void(UNAuthorizationOptions, std::function<void(bool granted)>)> authorize;
  std::function<void(UNNotificationRequest, std::function<void(std::optional<Error>)>)> schedule;
  std::function<void()> cancelRequests;
  Publisher<DelegateEvent> delegate;

  // The live client over the notification centre, keeping the last known
  // permission under kAuthorizationStatusKey of `defaults`.
  static NotificationsClient live(
      std::shared_ptr<UserDefaults> defaults,
      std::shared_ptr<UserNotificationCenter> center = UserNotificationCenter::current());
  // Fixed forms: the permission is always granted, or always denied.
  static NotificationsClient grantingStub();
  static NotificationsClient denyingStub();

  // co_await forms: authorizeAsync resumes with the granted flag;
  // scheduleAsync resumes when the request is added and throws its error.
  CompletionAwaitable<bool> authorizeAsync(UNAuthorizationOptions options) const;
  class ScheduleAwaitable;
  ScheduleAwaitable scheduleAsync(UNNotificationRequest request) const;
};

class NotificationsClient::ScheduleAwaitable {
 public:
  explicit ScheduleAwaitable(CompletionAwaitable<std::optional<Error>> inner)
      : inner_(std::move(inner)) {}
  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<> handle) { return inner_.await_suspend(handle); }
  void await_resume() {
    if (auto error = inner_.await_resume()) throw *error;
  }

 private:
  CompletionAwaitable<std::optional<Error>> inner_;
};

std::string_view rawValue(NotificationsClient::AuthorizationStatus status);
std::optional<NotificationsClient::AuthorizationStatus> authorizationStatusFromRawValue(
    std::string_view raw);

}  // namespace tz

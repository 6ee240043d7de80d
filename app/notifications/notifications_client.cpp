/*
 * Builds NotificationsClient as sets of closures: the live form over a LiveNotificationsClient set
 * as the centre's delegate, and stubs with a fixed answer. Live answers are moved to the main
 * queue before the stored permission is updated and the caller's completion runs. The async forms
 * wrap authorize and schedule in CompletionAwaitable, and the raw-name table serves the
 * permission's persisted form.
 */
#include "app/notifications/notifications_client.h"

#include "app/notifications/live_notifications_client.h"
#include "combine/notification_center.h"
#include "combine/subject.h"
#include "dispatch/main_queue.h"
#include "foundation/raw_value_table.h"

namespace tz {
namespace {

using AuthorizationStatus = NotificationsClient::AuthorizationStatus;
using Event = NotificationsClient::DelegateEvent;

// These are the strings cachedStatus reads back, so they must stay in step with it.
constexpr std::pair<AuthorizationStatus, std::string_view> kStatuses[] = {
    {AuthorizationStatus::notDetermined, "notDetermined"},
    {AuthorizationStatus::denied, "denied"},
    {AuthorizationStatus::authorized, "authorized"},
};

NotificationsClient stub(bool granting) {
  PassthroughSubject<Event> subject;
  AuthorizationStatus status =
      granting ? AuthorizationStatus::authorized : AuthorizationStatus::denied;
  return NotificationsClient{
      .authorizationStatus = [status] { return status; },
      .authorize =
          [subject, status, granting](UNAuthorizationOptions,
                                      std::function<void(bool)> completion) {
            // Sent on every call, even when the status is unchanged, unlike the live client; the
            // completion then runs at once, before authorize returns.
            subject.send(Event{Event::DidChangeAuthorization{status}});
            if (completion) completion(granting);
          },
      .schedule =
          [](UNNotificationRequest, std::function<void(std::optional<Error>)> completion) {
            if (completion) completion(std::nullopt);
          },
      .cancelRequests = [] {},
      .delegate = subject.publisher(),
  };
}

}  // namespace

std::string_view rawValue(AuthorizationStatus status) { return rawValueIn(kStatuses, status); }

std::optional<AuthorizationStatus> authorizationStatusFromRawValue(std::string_view raw) {
  return caseIn(kStatuses, raw);
}

NotificationsClient NotificationsClient::live(std::shared_ptr<UserDefaults> defaults,
                                              std::shared_ptr<UserNotificationCenter> center) {
  // Each closure holds this shared pointer, so the client lives as long as any copy of the
  // returned struct.
  auto client = std::make_shared<LiveNotificationsClient>(center, std::move(defaults));
  center->setDelegate(client);
  // The permission is read again each time the app becomes active (not now).
  std::weak_ptr<LiveNotificationsClient> weak = client;
  // The observer captures a weak pointer because the client owns the cancellable holding it; a
  // strong capture would keep both alive for good.
  client->didBecomeActiveCancellable = NotificationCenter::defaultCenter().addObserver(
      kApplicationDidBecomeActiveNotification, [weak] {
        if (auto self = weak.lock()) self->refreshStatus();
      });

  return NotificationsClient{
      .authorizationStatus = [client] { return client->cachedStatus(); },
      .authorize =
          [client](UNAuthorizationOptions options, std::function<void(bool)> completion) {
            // Weak so a pending answer does not keep the client alive; the completion still runs
            // when it is gone.
            std::weak_ptr<LiveNotificationsClient> weak = client;
            client->center->requestAuthorization(
                options, [weak, completion](bool granted, std::optional<Error>) {
                  MainQueue::shared().async([weak, completion, granted] {
                    if (auto self = weak.lock()) {
                      // The centre's error is ignored; only the granted flag sets the status.
                      self->updateStatus(granted ? AuthorizationStatus::authorized
                                                 : AuthorizationStatus::denied);
                    }
                    if (completion) completion(granted);
                  });
                });
            // Registered on every call, whatever the answer.
            MainQueue::shared().async(
                [center = client->center] { center->registerForRemoteNotifications(); });
          },
      .schedule =
          [client](UNNotificationRequest request,
                   std::function<void(std::optional<Error>)> completion) {
            // The error or nullopt is handed on unchanged, on the main queue.
            client->center->add(request, [completion](std::optional<Error> error) {
              MainQueue::shared().async([completion, error] {
                if (completion) completion(error);
              });
            });
          },
      .cancelRequests =
          [client] {
            // Both delivered and pending notifications are removed.
            client->center->removeAllDeliveredNotifications();
            client->center->removeAllPendingNotificationRequests();
          },
      .delegate = client->publisher.publisher(),
  };
}

NotificationsClient NotificationsClient::grantingStub() { return stub(true); }

NotificationsClient NotificationsClient::denyingStub() { return stub(false); }

CompletionAwaitable<bool> NotificationsClient::authorizeAsync(
    UNAuthorizationOptions options) const {
  // Copied so the awaitable keeps working after this struct goes away.
  auto call = authorize;
  return CompletionAwaitable<bool>(
      [call, options](std::function<void(bool)> completion) { call(options, completion); });
}

NotificationsClient::ScheduleAwaitable NotificationsClient::scheduleAsync(
    UNNotificationRequest request) const {
  auto call = schedule;
  // The awaitable resumes with the optional error; ScheduleAwaitable throws it at resume.
  return ScheduleAwaitable(CompletionAwaitable<std::optional<Error>>(
      [call, request](std::function<void(std::optional<Error>)> completion) {
        call(request, completion);
      }));
}

}  // namespace tz

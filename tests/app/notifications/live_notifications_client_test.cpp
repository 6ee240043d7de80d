/*
 * Exercises the live NotificationsClient over a file-backed UserDefaults and
 * UserNotificationCenter in a temporary folder, so a restart can reopen the same files. The
 * client's answers arrive only when the main queue runs. The last known authorization status is
 * stored in defaults and refreshed from the centre whenever the became-active notification is
 * posted, with a change event only when the status differs. Centre delegate callbacks become
 * DelegateEvent values on client->delegate, and Detached coroutines drive the awaitable forms.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/notifications/notifications_client.h"
#include "combine/notification_center.h"
#include "detached_coroutine.h"
#include "dispatch/main_queue.h"
#include "temporary_folder.h"

namespace tz {
namespace {

using testing::Detached;
using testing::TemporaryFolder;
using Status = NotificationsClient::AuthorizationStatus;
using Event = NotificationsClient::DelegateEvent;
using Answer = UserNotificationCenter::PermissionAnswer;

// The option set used for every permission request in these tests.
constexpr UNAuthorizationOptions kAlertBadgeSound{
    UNAuthorizationOptions::alert | UNAuthorizationOptions::badge | UNAuthorizationOptions::sound};

// Coroutines take what they touch as parameters: a lambda's captures would
// die with the lambda at the first suspension.
Detached awaitPermission(const NotificationsClient& client, std::optional<bool>& granted) {
  // Suspends until the main queue delivers the answer, then writes through the reference the
  // caller keeps alive.
  granted = co_await client.authorizeAsync(kAlertBadgeSound);
}

Detached awaitTwoRequests(const NotificationsClient& client, bool& scheduled,
                          std::optional<std::string>& error) {
  // Named requests: this compiler mishandles temporaries inside co_await.
  UNNotificationRequest good{"ok", {}, 5.0};
  UNNotificationRequest bad{"bad", {}, -1.0};
  try {
    // The first request has a positive interval and succeeds. The second's negative interval makes
    // scheduleAsync throw, so scheduled ends true and error holds the message.
    co_await client.scheduleAsync(good);
    scheduled = true;
    co_await client.scheduleAsync(bad);
  } catch (const Error& e) {
    error = e.localizedDescription();
  }
}

class LiveNotificationsClientTest : public ::testing::Test {
 protected:
  void SetUp() override { start(); }
  // Builds the client as the app does at launch, over the same files.
  void start() {
    // Cancels the old subscription first, so a restart stops recording events from the previous
    // client.
    subscription.cancel();
    events.clear();
    // Reopens the same files in the folder, so state written before a restart is read back.
    defaults = std::make_shared<UserDefaults>(folder.path() / "defaults.json");
    // Answer::grant makes the centre grant the permission prompt.
    center = std::make_shared<UserNotificationCenter>(folder.path() / "center.json", Answer::grant);
    client = NotificationsClient::live(defaults, center);
    subscription = client->delegate.sink([this](const Event& event) { events.push_back(event); });
  }
  void becomeActive() {
    NotificationCenter::defaultCenter().post(kApplicationDidBecomeActiveNotification);
    // Posting only queues the refresh; running the queue applies it before the test checks.
    MainQueue::shared().runUntilIdle();
  }
  std::vector<Status> statusChanges() const {
    std::vector<Status> result;
    for (const auto& event : events) {
      // Keeps only the authorization changes from the recorded events, in their order.
      if (auto* change = std::get_if<Event::DidChangeAuthorization>(&event.value)) {
        result.push_back(change->status);
      }
    }
    return result;
  }
  std::optional<std::string> stored() const {
    return defaults->string(NotificationsClient::kAuthorizationStatusKey);
  }

  MainQueueTestScope mainQueue;
  TemporaryFolder folder;
  std::shared_ptr<UserDefaults> defaults;
  std::shared_ptr<UserNotificationCenter> center;
  std::optional<NotificationsClient> client;
  AnyCancellable subscription;
  std::vector<Event> events;
};

TEST_F(LiveNotificationsClientTest, FirstLaunchKnowsNothingAndTheFirstRefreshChangesNothing) {
  EXPECT_EQ(client->authorizationStatus(), Status::notDetermined);
  becomeActive();
  // A refresh that finds notDetermined writes nothing and announces nothing.
  EXPECT_EQ(stored(), std::nullopt);
  EXPECT_TRUE(events.empty());
}

TEST_F(LiveNotificationsClientTest, GrantingStoresAndAnnouncesOnceThenARefusalIsFoundOnActivation) {
  std::vector<bool> answers;
  client->authorize(kAlertBadgeSound, [&](bool granted) { answers.push_back(granted); });
  EXPECT_TRUE(answers.empty()) << "the answer comes on the main queue";
  EXPECT_TRUE(events.empty());
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_EQ(stored(), "authorized");
  EXPECT_EQ(statusChanges(), std::vector{Status::authorized});
  // The grant also registers for remote notifications once.
  EXPECT_EQ(center->remoteRegistrationCount(), 1);

  becomeActive();  // the system still says authorized: nothing new
  EXPECT_EQ(statusChanges().size(), 1u);

  center->setAuthorizationStatus(UNAuthorizationStatus::denied);  // in the system settings
  EXPECT_EQ(client->authorizationStatus(), Status::authorized) << "not refreshed yet";
  becomeActive();
  EXPECT_EQ(stored(), "denied");
  EXPECT_EQ(statusChanges(), (std::vector{Status::authorized, Status::denied}));
}

TEST_F(LiveNotificationsClientTest, SystemStatusesMapToThreeKnownOnes) {
  struct Case {
    UNAuthorizationStatus system;
    std::optional<std::string> stored;
  };
  // Provisional and ephemeral are stored as denied, not authorized. Each case starts with the key
  // removed, so exactly one change is announced.
  std::vector<Case> cases = {
      {UNAuthorizationStatus::authorized, "authorized"},
      {UNAuthorizationStatus::provisional, "denied"},
      {UNAuthorizationStatus::ephemeral, "denied"},
      {UNAuthorizationStatus::denied, "denied"},
  };
  for (const auto& c : cases) {
    defaults->remove(NotificationsClient::kAuthorizationStatusKey);
    events.clear();
    center->setAuthorizationStatus(c.system);
    becomeActive();
    EXPECT_EQ(stored(), c.stored) << rawValue(c.system);
    EXPECT_EQ(statusChanges().size(), 1u) << rawValue(c.system);
  }
}

TEST_F(LiveNotificationsClientTest, AStoredValueThatIsNoStatusReadsAsNotDetermined) {
  defaults->set(NotificationsClient::kAuthorizationStatusKey, "granted");
  EXPECT_EQ(client->authorizationStatus(), Status::notDetermined);
  becomeActive();
  EXPECT_EQ(stored(), "granted") << "a refresh finding not determined writes nothing";
  EXPECT_TRUE(events.empty());
  // A value that is not a string likewise reads as notDetermined.
  defaults->set(NotificationsClient::kAuthorizationStatusKey, 3);
  EXPECT_EQ(client->authorizationStatus(), Status::notDetermined);
}

TEST_F(LiveNotificationsClientTest, RefusingStillRegistersForRemoteNotifications) {
  center->setPermissionAnswer(Answer::deny);
  std::optional<bool> answer;
  client->authorize(kAlertBadgeSound, [&](bool granted) { answer = granted; });
  // Second request: the centre prompts only once, but each request registers for remote
  // notifications. Both answers are false, and the denial is announced once.
  client->authorize(kAlertBadgeSound, [&](bool granted) { answer = granted; });
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(answer, false);
  EXPECT_EQ(center->remoteRegistrationCount(), 2);
  EXPECT_EQ(center->permissionPromptCount(), 1) << "the user is asked once";
  EXPECT_EQ(statusChanges(), std::vector{Status::denied});
}

TEST_F(LiveNotificationsClientTest, TheLastKnownStatusOutlivesTheProcess) {
  client->authorize(kAlertBadgeSound, {});
  MainQueue::shared().runUntilIdle();
  center->setAuthorizationStatus(UNAuthorizationStatus::denied);
  start();  // restart: the centre's own file now says denied
  // The status comes from defaults, so the restarted client reports authorized until activation
  // refreshes it from the centre.
  EXPECT_EQ(client->authorizationStatus(), Status::authorized) << "until the first activation";
  becomeActive();
  EXPECT_EQ(client->authorizationStatus(), Status::denied);
  // start() cleared the events, so only the denial found after the restart is recorded.
  EXPECT_EQ(statusChanges(), std::vector{Status::denied});
}

TEST_F(LiveNotificationsClientTest, CentreEventsArePublishedWithTheSystemsHandlersUncalled) {
  UNNotification notification{Date::fromReferenceDate(10), {"reminder-7", {}, std::nullopt}};
  int handled = 0;
  std::optional<UNNotificationPresentationOptions> shown;
  // Responding twice gives two DidReceive events; neither handler runs until a subscriber calls
  // it.
  center->respond({notification}, [&] { ++handled; });
  center->respond({notification}, [&] { ++handled; });
  center->present(notification, [&](UNNotificationPresentationOptions o) { shown = o; });
  center->openSettings(notification);
  ASSERT_EQ(events.size(), 4u);
  const auto* first = std::get_if<Event::DidReceive>(&events[0].value);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->response.notification.request.identifier, "reminder-7");
  EXPECT_NE(std::get_if<Event::DidReceive>(&events[1].value), nullptr);
  const auto* present = std::get_if<Event::WillPresent>(&events[2].value);
  ASSERT_NE(present, nullptr);
  const auto* settings = std::get_if<Event::OpenSettings>(&events[3].value);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->notification, notification);
  // The client itself calls none of the system's handlers.
  EXPECT_EQ(handled, 0);
  EXPECT_FALSE(shown.has_value());
  // A subscriber answers the system through the handlers it was given.
  first->completionHandler();
  present->completion({UNNotificationPresentationOptions::banner});
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(shown, UNNotificationPresentationOptions{UNNotificationPresentationOptions::banner});
}

TEST_F(LiveNotificationsClientTest, SchedulesAndCancelsThroughTheCentre) {
  std::vector<std::optional<Error>> results;
  client->schedule({"a", {"Hi", "", std::nullopt, {}}, 30.0},
                   [&](std::optional<Error> e) { results.push_back(e); });
  // A request with an empty identifier and no interval comes back with an error.
  client->schedule({"", {}, std::nullopt}, [&](std::optional<Error> e) { results.push_back(e); });
  EXPECT_TRUE(results.empty()) << "answers come on the main queue";
  MainQueue::shared().runUntilIdle();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_FALSE(results[0].has_value());
  EXPECT_TRUE(results[1].has_value());
  // Delivers the pending request, so the test can show that cancelRequests clears delivered
  // notifications as well as pending ones.
  center->present({Date(), center->pendingRequests()[0]});
  client->cancelRequests();
  EXPECT_TRUE(center->pendingRequests().empty());
  EXPECT_TRUE(center->deliveredNotifications().empty());
}

TEST_F(LiveNotificationsClientTest, AwaitableFormsResumeWhenTheMainQueueAnswers) {
  std::optional<bool> granted;
  std::optional<std::string> scheduleError;
  bool scheduled = false;
  // Both coroutines start at once and suspend on their first co_await, so nothing is set before
  // the queue runs.
  awaitPermission(*client, granted);
  awaitTwoRequests(*client, scheduled, scheduleError);
  EXPECT_FALSE(granted.has_value());
  EXPECT_FALSE(scheduled);
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(granted, true);
  EXPECT_TRUE(scheduled);
  // The thrown Error's localized description carries the centre's message for the negative
  // interval.
  EXPECT_EQ(scheduleError, "The time interval must be greater than 0.");
}

TEST_F(LiveNotificationsClientTest, TheRecordKeepsTheLiveClientAlive) {
  // The centre's delegate is the live client's delegate object.
  auto delegate = center->delegate();
  ASSERT_NE(delegate, nullptr);
  std::weak_ptr<UserNotificationCenterDelegate> weak = delegate;
  delegate.reset();
  EXPECT_FALSE(weak.expired()) << "held by the record's closures";
  client.reset();
  subscription.cancel();
  // Dropping the client and the subscription releases the last owners, after which the centre's
  // delegate reads null.
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(center->delegate(), nullptr);
  becomeActive();  // the observer finds no client and does nothing
  // The stored status stays unset, because no client remains to refresh it.
  EXPECT_EQ(stored(), std::nullopt);
}

}  // namespace
}  // namespace tz

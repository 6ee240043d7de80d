/*
 * Tests that NotificationsService, after startAnalytics, turns notification permission answers and
 * opened notifications into analytics events. Each test builds a fixture whose service talks to a
 * live NotificationsClient over a file-backed UserNotificationCenter and a UserDefaults file in a
 * temporary folder, and whose analytics reports into a Recorder. Asynchronous work is pushed
 * through by draining the main queue with runUntilIdle before the recorded events are checked. The
 * permission event is expected once per defaults store, marked by a disposable_event key, while a
 * Deeplink event is expected on every response.
 */
#include "app/notifications/notifications_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "combine/notification_center.h"
#include "dispatch/main_queue.h"
#include "temporary_folder.h"

namespace tz {
namespace {

using testing::TemporaryFolder;
using Answer = UserNotificationCenter::PermissionAnswer;

// Keeps every event the analytics sends, in order, so tests can compare the whole sequence at
// once.
class Recorder : public AnalyticsDrain {
 public:
  void send(const AnalyticsEvent& event) override { events.push_back(event); }
  std::vector<AnalyticsEvent> events;
};

class NotificationsServiceTest : public ::testing::Test {
 protected:
  // Analytics is switched on before the service subscribes, so the first permission answer in a
  // test can reach the recorder.
  NotificationsServiceTest() {
    analytics->setEnabled(true);
    service.startAnalytics();
  }

  // Declared first, so it is constructed before and destroyed after every other member of the
  // fixture.
  MainQueueTestScope mainQueue;
  TemporaryFolder folder;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  // Members are initialised in declaration order, so folder must precede defaults and center, and
  // recorder and defaults must precede analytics.
  std::shared_ptr<UserDefaults> defaults =
      std::make_shared<UserDefaults>(folder.path() / "defaults.json");
  std::shared_ptr<Analytics> analytics =
      std::make_shared<Analytics>(defaults, std::vector<std::shared_ptr<AnalyticsDrain>>{recorder});
  // Constructed with Answer::grant, so permission requests are granted unless a test calls
  // setPermissionAnswer.
  std::shared_ptr<UserNotificationCenter> center =
      std::make_shared<UserNotificationCenter>(folder.path() / "center.json", Answer::grant);
  // Capturing this is valid for the service's lifetime because service is the last member and so
  // is destroyed first.
  NotificationsService service{NotificationsClient::live(defaults, center),
                               [this] { return analytics; }};
};

// Grants the permission, then flips the status to denied and posts the became-active notification;
// only the first answer may be logged, and the one-time marker in the defaults must read true.
TEST_F(NotificationsServiceTest, ThePermissionIsCountedOncePerInstallation) {
  service.client.authorize({UNAuthorizationOptions::alert}, {});
  MainQueue::shared().runUntilIdle();
  center->setAuthorizationStatus(UNAuthorizationStatus::denied);
  NotificationCenter::defaultCenter().post(kApplicationDidBecomeActiveNotification);
  MainQueue::shared().runUntilIdle();

  ASSERT_EQ(recorder->events.size(), 1u) << "the later change is not logged again";
  EXPECT_EQ(recorder->events[0],
            AnalyticsEvent::plain("Notifications Permision", {{"Action", "Allowed"}}, true));
  EXPECT_EQ(defaults->boolean("disposable_event_Notifications Permision"), true);
}

// With the center set to deny, the single logged event carries Action "Not Allowed" instead of
// "Allowed".
TEST_F(NotificationsServiceTest, ARefusalIsLoggedAsNotAllowed) {
  center->setPermissionAnswer(Answer::deny);
  service.client.authorize({UNAuthorizationOptions::alert}, {});
  MainQueue::shared().runUntilIdle();
  ASSERT_EQ(recorder->events.size(), 1u);
  EXPECT_EQ(recorder->events[0].asPlain()->params.at("Action"), "Not Allowed");
}

// Two responses give two identical Deeplink events holding the notification's identifier, while
// present and openSettings add nothing and the service never calls the handlers passed to respond.
TEST_F(NotificationsServiceTest, OpenedNotificationsAreDeeplinksEveryTime) {
  UNNotification notification{Date(), {"promo-42", {}, std::nullopt}};
  int handled = 0;
  center->respond({notification}, [&] { ++handled; });
  center->respond({notification}, [&] { ++handled; });
  center->present(notification, {});
  center->openSettings(std::nullopt);
  EXPECT_EQ(recorder->events,
            (std::vector{AnalyticsEvent::plain("Deeplink", {{"Value", "promo-42"}}),
                         AnalyticsEvent::plain("Deeplink", {{"Value", "promo-42"}})}));
  EXPECT_EQ(handled, 0) << "the analytics never answers the system";
}

// Destroying other must end its subscription: the response after its scope adds one event, not
// two.
TEST_F(NotificationsServiceTest, TheSubscriptionEndsWithTheService) {
  UNNotification notification{Date(), {"n", {}, std::nullopt}};
  // A copy of the fixture's client, so the second service listens to the same center as the first.
  auto client = service.client;
  {
    NotificationsService other(client, [this] { return analytics; });
    other.startAnalytics();
    center->respond({notification});
  }
  center->respond({notification});
  // Two from this fixture's service, one from the service that is gone.
  EXPECT_EQ(recorder->events.size(), 3u);
}

}  // namespace
}  // namespace tz

#pragma once

#include <functional>
#include <memory>

#include "app/analytics/analytics.h"
#include "app/notifications/notifications_client.h"
#include "combine/cancellable.h"

namespace tz {

// Turns the notification centre's events into analytics events.
class NotificationsAnalyticsService {
 public:
  using AnalyticsProvider = std::function<std::shared_ptr<Analytics>()>;

  NotificationsAnalyticsService(NotificationsClient client, AnalyticsProvider analytics)
      : client(std::move(client)), analytics_(std::move(analytics)) {}

  // A permission change: "Notifications Permision" with "Action" "Allowed"
  // or "Not Allowed", once per installation. An opened notification:
  // "Deeplink" with "Value" set to its request's identifier. Nothing else;
  // the system's handlers carried by the events are left to others.
  void handle(const NotificationsClient::DelegateEvent& event);

  NotificationsClient client;
  CancellableSet cancellables;

 private:
  AnalyticsProvider analytics_;
};

// The app's notifications: the client and its analytics.
class NotificationsService {
 public:
  // `analytics` is asked for the analytics object at each event (the app's
  // shared one by default).
  explicit NotificationsService(
      NotificationsClient client, NotificationsAnalyticsService::AnalyticsProvider analytics = [] {
        return Analytics::shared();
      });

  // Subscribes the analytics to the client's events, with no change of
  // queue; the subscription lasts as long as this service.
  void startAnalytics();

  NotificationsClient client;
  std::shared_ptr<NotificationsAnalyticsService> analytics;
};

}  // namespace tz

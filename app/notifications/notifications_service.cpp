/*
 * Routes the notification client's delegate events into analytics. NotificationsService builds a
 * shared NotificationsAnalyticsService from the client and the analytics provider. startAnalytics
 * then feeds that service's client delegate stream into handle, wrapped with guardWeak around the
 * shared service, and stores the subscription in the service's own cancellable set.
 */
#include "app/notifications/notifications_service.h"

#include "dispatch/weak_guard.h"

namespace tz {

using Event = NotificationsClient::DelegateEvent;

void NotificationsAnalyticsService::handle(const Event& event) {
  // The provider is called again at every event. An empty provider, or one that yields null, drops
  // the event without logging anything.
  auto analytics = analytics_ ? analytics_() : nullptr;
  if (!analytics) return;
  if (const auto* change = std::get_if<Event::DidChangeAuthorization>(&event.value)) {
    // Every status other than authorized counts as "Not Allowed".
    bool allowed = change->status == NotificationsClient::AuthorizationStatus::authorized;
    analytics->log(AnalyticsEvent::plain("Notifications Permision",
                                         {{"Action", allowed ? "Allowed" : "Not Allowed"}}, true));
  } else if (const auto* received = std::get_if<Event::DidReceive>(&event.value)) {
    analytics->log(AnalyticsEvent::plain(
        "Deeplink", {{"Value", received->response.notification.request.identifier}}));
  }
}

NotificationsService::NotificationsService(
    NotificationsClient client, NotificationsAnalyticsService::AnalyticsProvider analytics)
    : client(client),
      analytics(std::make_shared<NotificationsAnalyticsService>(client, std::move(analytics))) {}

void NotificationsService::startAnalytics() {
  analytics->client.delegate
      .sink(guardWeak(analytics, [](NotificationsAnalyticsService& service,
                                    const Event& event) { service.handle(event); }))
      .store(analytics->cancellables);
}

}  // namespace tz

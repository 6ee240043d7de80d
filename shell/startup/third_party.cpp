/*
 * Starts the outside SDK clients and reacts to app activation and consent changes through
 * subscriptions kept in cancellables_. start() stores the services and then calls the clients in a
 * fixed order, skipping Firebase, remote settings and AppMetrica in previews. handleConsent
 * switches attribution on the consent value.
 */
#include "shell/startup/third_party.h"

#include "app/notifications/notifications_client.h"
#include "dispatch/weak_guard.h"
#include "shell/startup/preview.h"

namespace tz {

namespace {

constexpr const char* kUserCohortRegistered = "User Cohort Registered";

}  // namespace

void ThirdParty::start(Services services) {
  services_ = std::move(services);
  clients_.facebookSetAdvertiserIdCollectionEnabled(true);
  if (!isRunningForPreviews()) {
    clients_.firebaseConfigure();
    services_.remoteSettings.setup();
  }
  if (!isRunningForPreviews()) {
    if (auto configuration = clients_.appMetricaConfiguration(clients_.keys.appMetricaApiKey)) {
      clients_.appMetricaActivate(*configuration);
    }
  }
  clients_.tenjinSharedInstance(clients_.keys.tenjinApiKey);
  clients_.createTweaks();

  // These subscriptions are made after every client call, so the consent sink's immediate first
  // value meets an already set-up Tenjin.
  clients_.notificationCenter->publisher(kApplicationDidBecomeActiveNotification)
      .sink(guardWeak(*this, [](ThirdParty& self, const Notification&) { self.becameActive(); }))
      .store(cancellables_);
  services_.settings->consentStatus.publisher()
      .sink(guardWeak(*this,
                      [](ThirdParty& self, ConsentStatus status) { self.handleConsent(status); }))
      .store(cancellables_);
}

void ThirdParty::becameActive() {
  clients_.setApplicationIconBadgeNumber(0);
  clients_.setIdleTimerDisabled(true);
}

void ThirdParty::handleConsent(ConsentStatus status) {
  if (status == ConsentStatus::disagreed) {
    clients_.tenjinOptOut();
    return;
  }
  clients_.tenjinOptIn();
  // isStarted_ ties the cohort subscription and the connect call to the first agreed consent;
  // later agreements only opt in again, and a later disagreement opts out without resetting the
  // flag.
  if (isStarted_) return;
  isStarted_ = true;
  auto analytics = services_.analytics;
  // Only settings whose source is remote pass the filter, so locally defaulted settings never log
  // a cohort; the event is built as unique (third argument true).
  services_.remoteSettings.asPublisher()
      .filter([](const RemoteSettings& settings) {
        return settings.source == RemoteSettings::Source::remote;
      })
      .sink([analytics](const RemoteSettings& settings) {
        analytics->log(
            AnalyticsEvent::plain(kUserCohortRegistered, {{"Cohort", settings.userCohort}}, true));
      })
      .store(cancellables_);
  clients_.tenjinConnect();
}

}  // namespace tz

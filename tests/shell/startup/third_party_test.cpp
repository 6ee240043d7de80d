/*
 * Tests ThirdParty's start: it is built from clients that log each call, then started with
 * settings, a fake remote-settings client and analytics, and the shared log is compared with the
 * expected steps. Consent in the settings drives opting in and out, with one connect and one
 * remote subscription after the first agreement. The first cohort from a remote-sourced value
 * becomes one analytics event, remembered in the defaults across runs. A preview environment skips
 * part of the setup, and each activation notification clears the badge and keeps the screen on
 * until the object is released.
 */
#include "shell/startup/third_party.h"

#include <gtest/gtest.h>

#include "dispatch/main_queue.h"
#include "recording_world.h"

namespace tz {
namespace {

using testing::LaunchEnvironment;
using Strings = std::vector<std::string>;

// Builds a remote value with only its source and cohort set.
RemoteSettings remoteValue(RemoteSettings::Source source, std::string cohort) {
  RemoteSettings settings;
  settings.source = source;
  settings.userCohort = std::move(cohort);
  return settings;
}

class ThirdPartyTest : public ::testing::Test {
 protected:
  // Gives the test a main queue it can drain with runUntilIdle.
  MainQueueTestScope queue;
  // One log shared by the recording clients and the fake remote client, so their calls interleave
  // in real order.
  testing::CallLog log = std::make_shared<Strings>();
  NotificationCenter center;
  std::shared_ptr<UserDefaults> defaults = UserDefaults::inMemory();
  std::shared_ptr<AppSettings> settings;
  std::shared_ptr<testing::RecordingDrain> drain = std::make_shared<testing::RecordingDrain>();
  std::shared_ptr<Analytics> analytics;
  testing::FakeRemoteSettings remote{log};

  // Makes fresh settings and analytics on each call, so each loop pass starts clean; analytics is
  // enabled so events reach the drain.
  std::shared_ptr<ThirdParty> started(ThirdPartyClients clients) {
    settings = std::make_shared<AppSettings>(defaults);
    analytics =
        std::make_shared<Analytics>(defaults, std::vector<std::shared_ptr<AnalyticsDrain>>{drain});
    analytics->setEnabled(true);
    auto thirdParty = std::make_shared<ThirdParty>(std::move(clients));
    // Checked before start, so any logged call would have come from the constructor.
    EXPECT_TRUE(log->empty()) << "construction calls no client";
    thirdParty->start({settings, remote.client(), analytics});
    return thirdParty;
  }
  std::shared_ptr<ThirdParty> started() {
    return started(testing::recordingThirdPartyClients(log, center));
  }

  // The calls logged from `from` on.
  Strings callsFrom(std::size_t from) const { return Strings(log->begin() + from, log->end()); }
};

// With no stored consent start ends by opting out; the first agreement opts in, subscribes and
// connects, and later changes only opt out and in again.
TEST_F(ThirdPartyTest, ConsentChangesOptInAndOutButStartOnlyOnce) {
  auto thirdParty = started();
  EXPECT_EQ(log->back(), "tenjin.optOut");
  EXPECT_FALSE(thirdParty->isStarted());

  std::size_t mark = log->size();
  settings->consentStatus = ConsentStatus::agreed;
  EXPECT_EQ(callsFrom(mark),
            (Strings{"tenjin.optIn", "remoteSettings.subscribe", "tenjin.connect"}));
  EXPECT_TRUE(thirdParty->isStarted());

  mark = log->size();
  settings->consentStatus = ConsentStatus::disagreed;
  settings->consentStatus = ConsentStatus::agreed;
  EXPECT_EQ(callsFrom(mark), (Strings{"tenjin.optOut", "tenjin.optIn"}));
  EXPECT_TRUE(thirdParty->isStarted());
}

// Consent is stored under "consent-status" before start, so start already sees agreement.
TEST_F(ThirdPartyTest, CohortIsRegisteredOnceFromTheFirstRemoteValue) {
  defaults->set("consent-status", std::string("agreed"));
  auto thirdParty = started();

  // A value whose source is local is skipped.
  remote.values.send(remoteValue(RemoteSettings::Source::local, "local-cohort"));
  MainQueue::shared().runUntilIdle();
  EXPECT_TRUE(drain->events.empty()) << "values from the built-in defaults are not registered";

  remote.values.send(remoteValue(RemoteSettings::Source::remote, "B"));
  // Nothing yet, because the fake delivers only when the main queue runs.
  EXPECT_TRUE(drain->events.empty()) << "values arrive on the main queue";
  MainQueue::shared().runUntilIdle();
  // Ignored: only the first remote cohort, "B", is registered.
  remote.values.send(remoteValue(RemoteSettings::Source::remote, "C"));
  MainQueue::shared().runUntilIdle();

  EXPECT_EQ(drain->events, (std::vector<AnalyticsEvent>{AnalyticsEvent::plain(
                               "User Cohort Registered", {{"Cohort", "B"}}, true)}));
  // The one-time event leaves this flag set, so a later run skips it.
  EXPECT_EQ(defaults->boolean("disposable_event_User Cohort Registered"), true);
}

// The flag from an earlier run is set up front, so even a first remote value sends nothing.
TEST_F(ThirdPartyTest, CohortRegisteredInAnEarlierRunIsNotSentAgain) {
  defaults->set("consent-status", std::string("agreed"));
  defaults->set("disposable_event_User Cohort Registered", true);
  auto thirdParty = started();
  remote.values.send(remoteValue(RemoteSettings::Source::remote, "B"));
  MainQueue::shared().runUntilIdle();
  EXPECT_TRUE(drain->events.empty());
}

TEST_F(ThirdPartyTest, WithoutConsentNoCohortIsRegistered) {
  auto thirdParty = started();
  remote.values.send(remoteValue(RemoteSettings::Source::remote, "B"));
  MainQueue::shared().runUntilIdle();
  EXPECT_TRUE(drain->events.empty());
  // Without consent start never subscribes to remote values.
  EXPECT_EQ(remote.values.subscriberCount(), 0u);
}

TEST_F(ThirdPartyTest, PreviewsSkipFirebaseAndAppMetricaOnly) {
  struct Case {
    std::optional<std::string> previews;
    bool isPreview;
  };
  // Only "1" counts as a preview; "0", "true" and an unset variable all run the full start.
  for (const Case& c :
       {Case{"1", true}, Case{"0", false}, Case{"true", false}, Case{std::nullopt, false}}) {
    SCOPED_TRACE(c.previews.value_or("(unset)"));
    // The environment is changed for this pass only and restored when the pass ends.
    LaunchEnvironment launch(c.previews);
    // Cleared because started() expects an empty log before start.
    log->clear();
    auto thirdParty = started();
    Strings expected = {"facebook.advertiserIdCollection=on"};
    if (!c.isPreview) {
      expected.insert(expected.end(),
                      {"firebase.configure", "remoteSettings.setup",
                       "appMetrica.configuration 0b7e5f3a-2c4d-4e6f-8a9b-1c2d3e4f5a6b",
                       "appMetrica.activate 0b7e5f3a-2c4d-4e6f-8a9b-1c2d3e4f5a6b"});
    }
    expected.insert(expected.end(), {"tenjin.sharedInstance TESTKEY0000000000000000000000001",
                                     "tweaks.create", "tenjin.optOut"});
    EXPECT_EQ(*log, expected);

    // Activation handling runs in previews too.
    center.post(kApplicationDidBecomeActiveNotification);
    EXPECT_EQ(log->back(), "application.idleTimerDisabled=yes");
  }
}

TEST_F(ThirdPartyTest, AppMetricaIsNotActivatedWithoutAConfiguration) {
  auto clients = testing::recordingThirdPartyClients(log, center);
  // A key the factory rejects, to check start goes on without activation.
  clients.keys.appMetricaApiKey = "not-a-key";
  auto thirdParty = started(clients);
  EXPECT_EQ(std::count(log->begin(), log->end(), "appMetrica.configuration not-a-key"), 1);
  // rfind with position 0 tests whether the call starts with the activate prefix.
  for (const auto& call : *log) EXPECT_EQ(call.rfind("appMetrica.activate", 0), std::string::npos);
  EXPECT_EQ(log->back(), "tenjin.optOut") << "the rest of the start goes on";
}

TEST_F(ThirdPartyTest, EveryActivationClearsTheBadgeAndKeepsTheScreenOn) {
  auto thirdParty = started();
  std::size_t mark = log->size();
  // Only the activation notification matters: two activations give two badge-and-idle-timer pairs,
  // and the other post adds nothing.
  center.post(kApplicationDidBecomeActiveNotification);
  center.post("SomeOtherNotification");
  center.post(kApplicationDidBecomeActiveNotification);
  EXPECT_EQ(callsFrom(mark), (Strings{"application.badge=0", "application.idleTimerDisabled=yes",
                                      "application.badge=0", "application.idleTimerDisabled=yes"}));

  // Once the object is gone its handlers do nothing.
  thirdParty.reset();
  // Settings and center are fixture members and still live, so an empty log here shows the
  // released object reacts to neither.
  mark = log->size();
  center.post(kApplicationDidBecomeActiveNotification);
  settings->consentStatus = ConsentStatus::agreed;
  EXPECT_EQ(callsFrom(mark), Strings{});
}

// live() reads the keys from the environment overrides when it is called, so the overrides can be
// removed right after.
TEST(ThirdPartyClientsTest, LiveKeysComeFromSettingsWithTheAppsKeysAsDefaults) {
  ProcessInfo::setEnvironmentOverride(SdkKeys::kTenjinApiKeySetting,
                                      "FROMSETTINGS0000000000000000TEST");
  ProcessInfo::setEnvironmentOverride(SdkKeys::kAppMetricaApiKeySetting, std::nullopt);
  auto clients = ThirdPartyClients::live();
  ProcessInfo::removeEnvironmentOverride(SdkKeys::kTenjinApiKeySetting);
  ProcessInfo::removeEnvironmentOverride(SdkKeys::kAppMetricaApiKeySetting);
  EXPECT_EQ(clients.keys.tenjinApiKey, "FROMSETTINGS0000000000000000TEST");
  // With its variable cleared, the key falls back to the default.
  EXPECT_EQ(clients.keys.appMetricaApiKey, SdkKeys::defaults().appMetricaApiKey);
  EXPECT_EQ(clients.notificationCenter, &NotificationCenter::defaultCenter());
}

}  // namespace
}  // namespace tz

/*
 * Drives OnboardingViewModel's permission sequence through the fixture's fakes and the test main
 * queue, whose advance moves the clock so timed waits can be ended step by step. Each test calls
 * requestPermissions, answers the tracking prompt and, when asked, the notification prompt, then
 * reads the recorded prompt names in steps, the analytics events and the stored settings. Unless
 * remote settings have already arrived, the sequence then waits kRemoteSettingsWait. Theme and
 * consent are stored only when that wait ends, which in the first test falls between 2.9 and 3.1
 * seconds.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "onboarding_fixture.h"
#include "shell/onboarding/onboarding_view_model.h"

namespace tz::testing {
namespace {

using ::testing::ElementsAre;

class OnboardingSequenceTest : public OnboardingFixture {
 protected:
  // Each test gets a model built from the fixture's services; tests that need another model build
  // it the same way.
  std::shared_ptr<OnboardingViewModel> model = OnboardingViewModel::make(services());
};

TEST_F(OnboardingSequenceTest, AsksTrackingThenNotificationsThenWaitsForTheRemoteStartTheme) {
  model->requestPermissions();
  // requestedPermissions turns true at once, while the tracking prompt is still unanswered.
  EXPECT_TRUE(model->requestedPermissions.value());
  EXPECT_THAT(steps, ElementsAre("tracking"));
  EXPECT_FALSE(analytics->isEnabled()) << "nothing before the tracking answer";

  // Only the tracking answer enables analytics and logs the status event, and only then does the
  // notification prompt open.
  answerTracking(PermissionStatus::authorized);
  EXPECT_TRUE(analytics->isEnabled());
  EXPECT_THAT(events(), ElementsAre("Tracking Permision Status=authorized (once)"));
  EXPECT_THAT(steps, ElementsAre("tracking", "notifications"));
  EXPECT_EQ(notificationOptions.bits, 7u) << "alert, sound and badge";

  // Declining notifications starts the remote-settings wait; 2.9 seconds in, neither theme nor
  // consent has been written.
  answerNotifications(false);
  MainQueue::shared().advance(2.9);
  EXPECT_EQ(settings->theme.value(), Theme::automatic) << "still waiting for the remote settings";
  EXPECT_EQ(settings->consentStatus.value(), ConsentStatus::disagreed);

  // Another 0.2 seconds, 3.1 in total, passes the end of the wait: with no remote theme the start
  // theme is applied, and the authorized tracking answer becomes agreed consent.
  MainQueue::shared().advance(0.2);
  EXPECT_EQ(settings->theme.value(), Theme::dark) << "the built-in start theme";
  EXPECT_EQ(settings->consentStatus.value(), ConsentStatus::agreed);
  EXPECT_TRUE(model->finishedSequence());
}

TEST_F(OnboardingSequenceTest, RemoteSettingsAlreadyAppliedMeanNoWait) {
  // Remote values sent before the sequence starts, together with an already authorized
  // notification status, leave nothing to ask or wait for after tracking.
  RemoteSettings fetched;
  fetched.source = RemoteSettings::Source::remote;
  fetched.startTheme = Theme::light;
  remote.send(fetched);
  notificationStatus = NotificationsClient::AuthorizationStatus::authorized;

  model->requestPermissions();
  answerTracking(PermissionStatus::authorized);

  EXPECT_THAT(steps, ElementsAre("tracking")) << "a decided notification permission is not asked";
  // The remote start theme is applied without advancing the queue.
  EXPECT_EQ(settings->theme.value(), Theme::light);
  EXPECT_TRUE(model->finishedSequence());
}

// The remote configuration arriving during the wait does not cut it short:
// the wait is chosen when it begins, and the value read at its end counts.
TEST_F(OnboardingSequenceTest, TheWaitEndsWithTheRemoteValuesOfItsEnd) {
  // A decided notification status skips that prompt, so the wait starts straight after the
  // tracking answer.
  notificationStatus = NotificationsClient::AuthorizationStatus::denied;
  model->requestPermissions();
  answerTracking(PermissionStatus::denied);

  RemoteSettings fetched;
  fetched.source = RemoteSettings::Source::remote;
  fetched.startTheme = Theme::light;
  // One second into the wait the remote values arrive; the theme stays automatic until the wait
  // ends at three seconds, and the remote light theme is applied then.
  MainQueue::shared().advance(1);
  remote.send(fetched);
  EXPECT_EQ(settings->theme.value(), Theme::automatic);
  MainQueue::shared().advance(2);
  EXPECT_EQ(settings->theme.value(), Theme::light);
}

TEST_F(OnboardingSequenceTest, ConsentAndTheTrackingEventFollowTheAnswer) {
  const struct {
    PermissionStatus answer;
    const char* status;
    ConsentStatus consent;
  } cases[] = {
      {PermissionStatus::notDetermined, "not-determinted", ConsentStatus::disagreed},
      {PermissionStatus::restricted, "restricted", ConsentStatus::disagreed},
      {PermissionStatus::denied, "denied", ConsentStatus::disagreed},
      {PermissionStatus::authorized, "authorized", ConsentStatus::agreed},
      {PermissionStatus::limited, "unknown", ConsentStatus::disagreed},
  };
  for (const auto& c : cases) {
    // Consent is preset to the opposite of each case's expected value, so the check proves that
    // the answer wrote it and that it is no leftover.
    settings->consentStatus =
        c.consent == ConsentStatus::agreed ? ConsentStatus::disagreed : ConsentStatus::agreed;
    // A fresh model for each case, because a model runs its sequence once; clearing steps makes
    // each run's prompts start from empty.
    steps.clear();
    auto fresh = OnboardingViewModel::make(services());
    notificationStatus = NotificationsClient::AuthorizationStatus::authorized;
    fresh->requestPermissions();
    const std::size_t before = analytics->events().size();
    answerTracking(c.answer);
    // Advancing by the whole wait finishes the run, so consent is stored.
    MainQueue::shared().advance(OnboardingViewModel::kRemoteSettingsWait);

    // Every answer, including notDetermined and limited, logs exactly one new event.
    ASSERT_EQ(analytics->events().size(), before + 1);
    EXPECT_EQ(events().back(), std::string("Tracking Permision Status=") + c.status + " (once)");
    EXPECT_EQ(settings->consentStatus.value(), c.consent) << c.status;
  }
}

// Repeated calls before and after the tracking answer add no prompts: one tracking prompt, then
// one notification prompt.
TEST_F(OnboardingSequenceTest, RunsOncePerModel) {
  model->requestPermissions();
  model->requestPermissions();
  answerTracking(PermissionStatus::denied);
  model->requestPermissions();
  EXPECT_THAT(steps, ElementsAre("tracking", "notifications"));
}

TEST_F(OnboardingSequenceTest, KeepsAThemeTheUserChoseWhileItWaited) {
  model->requestPermissions();
  answerTracking(PermissionStatus::authorized);
  answerNotifications(true);
  MainQueue::shared().advance(1);
  settings->theme = Theme::light;  // the appearance sheet, during the wait

  // The end of the wait keeps the user's light choice but still stores the consent.
  MainQueue::shared().advance(2);
  EXPECT_TRUE(model->finishedSequence());
  EXPECT_EQ(settings->theme.value(), Theme::light);
  EXPECT_EQ(settings->consentStatus.value(), ConsentStatus::agreed) << "consent is still stored";
}

TEST_F(OnboardingSequenceTest, FinishesAfterTheOnboardingIsGone) {
  std::weak_ptr<OnboardingViewModel> weak = model;
  model->requestPermissions();
  // Dropping the test's only reference leaves the model alive, because the pending sequence still
  // holds it.
  model.reset();
  ASSERT_FALSE(weak.expired()) << "the running sequence keeps its model";

  answerTracking(PermissionStatus::authorized);
  answerNotifications(true);
  // Three seconds covers the wait, and the last reference goes once the sequence completes.
  MainQueue::shared().advance(3);
  EXPECT_EQ(settings->theme.value(), Theme::dark);
  EXPECT_EQ(settings->consentStatus.value(), ConsentStatus::agreed);
  EXPECT_TRUE(weak.expired()) << "and lets it go at the end";
}

TEST_F(OnboardingSequenceTest, FollowsLaterRemoteSettings) {
  // remoteSettings starts with showOnboarding true; a later send with it false reaches the model
  // once the queue has run.
  EXPECT_TRUE(model->remoteSettings.value().showOnboarding);
  RemoteSettings fetched;
  fetched.showOnboarding = false;
  remote.send(fetched);
  MainQueue::shared().runUntilIdle();
  EXPECT_FALSE(model->remoteSettings.value().showOnboarding);
}

}  // namespace
}  // namespace tz::testing

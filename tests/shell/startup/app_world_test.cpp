/*
 * Tests the service container built from a set of maker functions: the order it builds them in,
 * the defaults it writes back at once, how failed writes of its files and defaults reach
 * saveFailures, and what start() does in a normal launch, under tests and with stored consent. The
 * recording fakes write every maker and service call into one shared log, so tests compare slices
 * of that log with expected lists. Tests that start services create a LaunchEnvironment first, and
 * several check that nothing is subscribed or reported before start().
 */
#include "shell/startup/app_world.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "app/analytics/service_drains.h"
#include "dispatch/main_queue.h"
#include "foundation/file_manager.h"
#include "recording_world.h"
#include "services/sdk/firebase_sdk.h"
#include "utils/core/soft_assertion.h"

namespace tz {
namespace {

using testing::LaunchEnvironment;
using testing::RecordingWorld;
using Strings = std::vector<std::string>;

// The calls of the launch sequence itself, before the consent handler.
const Strings kStartCalls = {
    "facebook.advertiserIdCollection=on",
    "firebase.configure",
    "remoteSettings.setup",
    "appMetrica.configuration 0b7e5f3a-2c4d-4e6f-8a9b-1c2d3e4f5a6b",
    "appMetrica.activate 0b7e5f3a-2c4d-4e6f-8a9b-1c2d3e4f5a6b",
    "tenjin.sharedInstance TESTKEY0000000000000000000000001",
    "tweaks.create",
};

// Takes the first list by value, so the caller's list is untouched and the result is a new list.
Strings concat(Strings a, const Strings& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class AppWorldTest : public ::testing::Test {
 protected:
  MainQueueTestScope queue;
  RecordingWorld fakes;

  // The calls logged since the container was built.
  Strings callsAfterConstruction() const {
    // Precondition: the log holds at least kConstruction.size() entries; the slice after them is
    // what start() and later calls logged.
    return Strings(fakes.log->begin() + kConstruction.size(), fakes.log->end());
  }

  // The makers must run exactly in this order, each once.
  const Strings kConstruction = {"make settings",       "make devSettings", "make files",
                                 "make remoteSettings", "make analytics",   "make network",
                                 "make notifications",  "make haptics",     "make history",
                                 "make thirdParty"};
};

TEST_F(AppWorldTest, BuildsEveryServiceOnceInOrderAndStartsNothing) {
  AppWorld world(fakes.makers());
  EXPECT_EQ(*fakes.log, kConstruction);
  // The container's date is the fakes' clock, 1000 seconds after the reference date, and the
  // history's clock must read the same.
  EXPECT_EQ(world.date(), Date::fromReferenceDate(1000));
  EXPECT_FALSE(world.thirdParty->isStarted());
  EXPECT_FALSE(world.analytics->isEnabled());
  // Settings write their keys back at once, so they exist from the first launch.
  EXPECT_EQ(fakes.defaults->string("consent-status"), "disagreed");
  EXPECT_EQ(fakes.defaults->boolean("vibration-on"), true);
  EXPECT_EQ(fakes.defaults->boolean("fresh-start"), false);
  EXPECT_EQ(world.date(), fakes.historyClock());
}

TEST_F(AppWorldTest, HistoryLoadsItsMetasThroughTheContainersFiles) {
  AppWorld world(fakes.makers());
  // Construction only queues the history load on the main queue, so no file has been read yet.
  EXPECT_TRUE(fakes.files.paths().empty()) << "the load starts on the main queue";
  // Alternates waiting for background file work with draining the main queue until a drain runs
  // nothing, since each side can queue work for the other.
  do {
    world.history->waitForFileWork();
  } while (MainQueue::shared().runUntilIdle() > 0);
  EXPECT_EQ(world.history->metasFile(), FilePath::chatMetas());
  EXPECT_EQ(
      fakes.files.paths(),
      std::vector<std::string>{(fakes.dataRoot.path() / "documents/chat/metas.json").string()});
  EXPECT_TRUE(world.history->metas().value().empty());
}

// The container's files and the maker's user defaults report their failed
// writes to its saveFailures, which the app's scene shows.
TEST_F(AppWorldTest, FailedWritesOfItsFilesAndDefaultsReachSaveFailures) {
  AppWorld::Makers makers = fakes.makers();
  // Every write through these files fails with ENOSPC.
  makers.files = [] {
    Files files = Files::live();
    files.writeData = [](const Data&, const URLRepresantable&) {
      throw Error::described(FileManager::kErrorDomain, ENOSPC, "No space left on device");
    };
    return files;
  };
  // These defaults save through a callback that fails with EROFS, so synchronize() below cannot
  // write.
  auto defaults = std::make_shared<UserDefaults>(
      fakes.dataRoot.path() / "watched.json", [](const std::filesystem::path&, const Data&) {
        throw Error::described(FileManager::kErrorDomain, EROFS, "Read-only file system");
      });
  makers.defaults = [defaults] { return defaults; };
  AppWorld world(makers);

  defaults->set("theme", std::string("dark"));
  defaults->synchronize();
  // Failures reach saveFailures through the main queue, so the report appears only after it is
  // drained.
  MainQueue::shared().runUntilIdle();
  auto report = world.saveFailures->report().value();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->what, SavedData::settings);
  EXPECT_EQ(report->error.code(), EROFS);

  EXPECT_THROW(world.files.writeData(Data{}, FilePath{"chat/metas.json", Directory::documents}),
               Error);
  MainQueue::shared().runUntilIdle();
  report = world.saveFailures->report().value();
  ASSERT_TRUE(report);
  // Both failures are now recorded, and the chat list outranks the settings failure that came
  // first.
  EXPECT_EQ(report->what, SavedData::chatList) << "the chats are named before the settings";
  EXPECT_EQ(report->error.code(), ENOSPC);
}

// The system's stand-ins (permission answers, the notification permission)
// are given the container's files, whose failed writes are reported as the
// user's permission answers.
TEST_F(AppWorldTest, TheSystemStandInsWriteThroughFilesThatReportPermissionAnswers) {
  AppWorld::Makers makers = fakes.makers();
  makers.files = [] {
    Files files = Files::live();
    files.writeData = [](const Data&, const URLRepresantable&) {
      throw Error::described(FileManager::kErrorDomain, ENOSPC, "No space left on device");
    };
    return files;
  };
  std::optional<Files> given;
  // Captures the Files the container hands to the system-state makers so the test can write
  // through them.
  makers.systemStateFiles = [&given](Files files) { given = std::move(files); };
  AppWorld world(makers);
  ASSERT_TRUE(given);
  const auto file = fakes.dataRoot.path() / "permissions.json";
  // The failed write to permissions.json is reported as the user's permission answers, not as the
  // chat list.
  EXPECT_THROW(given->writeData(Data{}, URL::fileURLWithPath(file.string())), Error);
  MainQueue::shared().runUntilIdle();
  const auto report = world.saveFailures->report().value();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->what, SavedData::permissions);
  EXPECT_EQ(report->error.code(), ENOSPC);
}

TEST_F(AppWorldTest, HapticsFollowTheContainersVibrationSetting) {
  AppWorld world(fakes.makers());
  HapticLog::shared().clear();
  world.settings->vibrationOn = false;
  world.haptics->play(HapticEvent::selection());
  EXPECT_TRUE(HapticLog::shared().records().empty());
  world.settings->vibrationOn = true;
  world.haptics->play(HapticEvent::selection());
  EXPECT_EQ(HapticLog::shared().records().size(), 1u);
  // Cleared again because the haptic log is shared by the whole process.
  HapticLog::shared().clear();
}

TEST_F(AppWorldTest, InstallsItsHapticsForTheViews) {
  {
    AppWorld world(fakes.makers());
    EXPECT_EQ(appHaptics(), world.haptics);
  }
  // The process-wide haptics are reset after the world is gone so later tests do not see them.
  setAppHaptics(nullptr);
}

TEST_F(AppWorldTest, UnderTestsStartDoesNothing) {
  // Either variable alone puts the container under tests.
  for (const char* variable : {"TEZMO_RUNNING_TESTS", "XCTestConfigurationFilePath"}) {
    SCOPED_TRACE(variable);
    RecordingWorld local;
    LaunchEnvironment launch;
    ProcessInfo::setEnvironmentOverride(variable, "1");
    local.defaults->set("fresh-start", true);
    local.defaults->set("is-onboard", true);
    AppWorld world(local.makers());
    // Entries logged by construction; start() and everything below must add none.
    std::size_t built = local.log->size();

    world.start();
    softAssertionFailure("dropped under tests");
    local.notificationEvents.send({NotificationsClient::DelegateEvent::DidChangeAuthorization{
        NotificationsClient::AuthorizationStatus::authorized}});
    MainQueue::shared().runUntilIdle();

    EXPECT_EQ(local.log->size(), built);
    EXPECT_FALSE(errorTracker);
    EXPECT_FALSE(world.analytics->isEnabled());
    // Under tests the fresh-start flag is not applied, so onboarding stays set.
    EXPECT_TRUE(world.settings->onboard.value());
    EXPECT_TRUE(local.events().empty());
  }
}

TEST_F(AppWorldTest, FirstLaunchStartsServicesInOrderAndOptsOut) {
  LaunchEnvironment launch;
  AppWorld world(fakes.makers());
  world.start();
  MainQueue::shared().runUntilIdle();

  // Without stored consent the launch sequence ends with an opt-out and leaves the third-party
  // services unstarted.
  EXPECT_EQ(callsAfterConstruction(), concat(kStartCalls, {"tenjin.optOut"}));
  // After start the analytics object is the process-wide error tracker.
  EXPECT_EQ(errorTracker.get(), world.analytics);
  EXPECT_TRUE(world.analytics->isEnabled());
  EXPECT_FALSE(world.thirdParty->isStarted());
}

TEST_F(AppWorldTest, StoredAgreementOptsInSubscribesAndConnectsDuringStart) {
  // Stored before the world is built so its settings read agreement during start.
  fakes.defaults->set("consent-status", std::string("agreed"));
  LaunchEnvironment launch;
  AppWorld world(fakes.makers());
  world.start();

  EXPECT_EQ(callsAfterConstruction(),
            concat(kStartCalls, {"tenjin.optIn", "remoteSettings.subscribe", "tenjin.connect"}));
  EXPECT_TRUE(world.thirdParty->isStarted());
}

TEST_F(AppWorldTest, FreshStartClearsOnboardingOnEveryLaunch) {
  struct Case {
    bool freshStart;
    bool onboardBefore;
    bool onboardAfter;
  };
  // Only a true fresh-start flag clears onboarding, in memory and in the defaults; otherwise the
  // stored value is kept.
  for (const Case& c : {Case{true, true, false}, Case{true, false, false}, Case{false, true, true},
                        Case{false, false, false}}) {
    SCOPED_TRACE(::testing::Message()
                 << "fresh-start " << c.freshStart << " onboard " << c.onboardBefore);
    RecordingWorld local;
    LaunchEnvironment launch;
    local.defaults->set("fresh-start", c.freshStart);
    local.defaults->set("is-onboard", c.onboardBefore);
    AppWorld world(local.makers());
    world.start();
    EXPECT_EQ(world.settings->onboard.value(), c.onboardAfter);
    EXPECT_EQ(local.defaults->boolean("is-onboard"), c.onboardAfter);
    EXPECT_EQ(world.devSettings->freshStart.value(), c.freshStart);
  }
}

TEST_F(AppWorldTest, NotificationEventsBecomeAnalyticsAfterStart) {
  using Event = NotificationsClient::DelegateEvent;
  using Status = NotificationsClient::AuthorizationStatus;
  LaunchEnvironment launch;
  AppWorld world(fakes.makers());

  // Before start nothing is subscribed.
  fakes.notificationEvents.send({Event::DidChangeAuthorization{Status::denied}});
  world.start();

  UNNotificationResponse opened;
  opened.notification.request.identifier = "daily-reminder";
  fakes.notificationEvents.send({Event::DidChangeAuthorization{Status::authorized}});
  // The permission event is sent once only, so this later denied change adds nothing.
  fakes.notificationEvents.send({Event::DidChangeAuthorization{Status::denied}});
  // The open-notification event is reported as a deeplink; its handler must not be called.
  fakes.notificationEvents.send({Event::DidReceive{opened, [] { FAIL() << "handler called"; }}});
  fakes.notificationEvents.send({Event::DidReceive{opened, {}}});
  // Neither a presentation nor an open-settings event adds an analytics event.
  fakes.notificationEvents.send({Event::WillPresent{opened.notification, {}}});
  fakes.notificationEvents.send({Event::OpenSettings{std::nullopt}});

  EXPECT_EQ(fakes.events(),
            (std::vector<AnalyticsEvent>{
                AnalyticsEvent::plain("Notifications Permision", {{"Action", "Allowed"}}, true),
                AnalyticsEvent::plain("Deeplink", {{"Value", "daily-reminder"}}),
                AnalyticsEvent::plain("Deeplink", {{"Value", "daily-reminder"}}),
            }));
  // This key records that the one-time permission event was sent.
  EXPECT_EQ(fakes.defaults->boolean("disposable_event_Notifications Permision"), true);
}

TEST_F(AppWorldTest, DeniedPermissionIsCountedAsNotAllowed) {
  LaunchEnvironment launch;
  AppWorld world(fakes.makers());
  world.start();
  fakes.notificationEvents.send({NotificationsClient::DelegateEvent::DidChangeAuthorization{
      NotificationsClient::AuthorizationStatus::denied}});
  // A denied answer is reported with the Not Allowed action.
  EXPECT_EQ(fakes.events(), (std::vector<AnalyticsEvent>{AnalyticsEvent::plain(
                                "Notifications Permision", {{"Action", "Not Allowed"}}, true)}));
}

// A soft assertion reaches crash reporting through the analytics object once
// the launch sequence has run, and nothing before it.
TEST_F(AppWorldTest, SoftAssertionReachesCrashReportingOnlyAfterStart) {
  testing::TemporaryFolder folder;
  FirebaseAnalyticsSdk firebase(AnalyticsSdkLog(folder.path() / "firebase.jsonl"));
  CrashReportingSdk crashes(AnalyticsSdkLog(folder.path() / "crashes.jsonl"));
  fakes.drains = {std::make_shared<FirebaseAnalyticsDrain>(firebase, crashes)};
  LaunchEnvironment launch;
  // Cleared so a tracker left by an earlier test cannot receive the assertion made during
  // construction.
  errorTracker = nullptr;
  AppWorld world(fakes.makers());

  softAssertionFailure("made during construction");
  EXPECT_TRUE(crashes.log().entries().empty());

  world.start();
  softAssertionFailure("cache went missing", "no folder");

  auto entries = crashes.log().entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["operation"], "recordError");
  // The first argument becomes a title-cased name after the assertion prefix; the second becomes
  // the message parameter.
  EXPECT_EQ(entries[0]["name"], "[Assertion]: Cache Went Missing");
  EXPECT_EQ(entries[0]["parameters"]["message"], "no folder");
  // The assertion goes to crash reporting only, not to the analytics log.
  EXPECT_TRUE(firebase.log().entries().empty());
}

}  // namespace
}  // namespace tz

/*
 * Tests the remote settings client built by makeFirebaseClient over a RemoteConfig that reads a
 * local file URL, with its main-queue publishing. The cases cover publishing on the main queue,
 * defaults when there is no source, a cached value published at setup on the next launch, fetching
 * on activation at most hourly, failed fetches that change nothing, missing keys falling back to
 * defaults, and the constant client. Time is an atomic counter the tests move by hand and hand
 * over as options.clock, so the hourly limit depends only on it. Each test works in its own folder
 * holding the source and the cache file.
 */
#include "app/remote_settings/firebase_remote_service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "app/remote_settings/remote_settings.h"
#include "dispatch/worker_pool.h"

namespace tz {
namespace {

// Remote settings over a configuration read from a local file, on the
// virtual main queue. A file source is read on the shared worker pool, so
// waiting for the pool and draining the main queue completes a fetch.
class FirebaseRemoteServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drains work left on the shared main queue so it cannot run inside this test.
    MainQueue::shared().runUntilIdle();
    // The folder is named by process id and test name so runs and tests never share a cache. It is
    // removed first so no leftover cache is read.
    folder = std::filesystem::temp_directory_path() /
             ("remote-settings-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    settle();
    std::filesystem::remove_all(folder);
  }

  // The temporary stream is closed at the end of the statement, so the file is complete before any
  // fetch reads it.
  void writeSource(const std::string& text) { std::ofstream(folder / "remote.json") << text; }

  std::shared_ptr<RemoteConfig> makeConfig(bool withSource = true) {
    RemoteConfigOptions options;
    if (withSource) options.sourceURL = "file://" + (folder / "remote.json").string();
    options.cacheFile = folder / "cache.json";
    // The lambda reads the counter on each call, so moving clock later changes what the config
    // sees.
    options.clock = [this] { return clock.load(); };
    return std::make_shared<RemoteConfig>(options);
  }

  RemoteSettingsClient<RemoteSettings> makeClient(std::shared_ptr<RemoteConfig> config) {
    return makeFirebaseClient<RemoteSettings>(RemoteSettings{}, [config] { return config; });
  }

  // Lets running fetches finish and their results reach the main queue.
  static void settle() {
    WorkerPool::shared().waitUntilIdle();
    MainQueue::shared().runUntilIdle();
  }

  static void becomeActive() {
    NotificationCenter::defaultCenter().post(kApplicationDidBecomeActiveNotification);
    MainQueue::shared().runUntilIdle();
  }

  std::filesystem::path folder;
  // Starts at 10000. Tests move it forward by whole seconds to cross or stay short of the hour.
  std::atomic<double> clock{10'000};
};

TEST_F(FirebaseRemoteServiceTest, FetchedValuesArePublishedOnTheMainQueue) {
  // Values arrive as strings. " 4096 " with spaces becomes 4096 and "FALSE" becomes false. The
  // empty gemini_model is absent from the expected value, so its default stays.
  writeSource(R"({"source":"remote","start_tab":"chat","chat_max_output_tokens":" 4096 ",
                  "show_onboarding":"FALSE","gemini_model":""})");
  auto client = makeClient(makeConfig());
  std::vector<RemoteSettings> received;
  auto subscription = client.asPublisher().sink([&](const RemoteSettings& value) {
    EXPECT_TRUE(MainQueue::shared().isCurrent());
    received.push_back(value);
  });
  // Subscribing does not deliver at once. The current value is queued for the main queue.
  EXPECT_TRUE(received.empty()) << "the current value arrives later, on the main queue";
  client.setup();
  settle();

  RemoteSettings expected;
  expected.source = RemoteSettings::Source::remote;
  expected.startTab = HomeTab::chat;
  expected.chatMaxOutputTokens = 4096;
  expected.showOnboarding = false;
  EXPECT_EQ(client.value(), expected);
  EXPECT_EQ(client.get(&RemoteSettings::startTab), HomeTab::chat);
  // Two deliveries: the defaults queued at subscription, then the fetched values.
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0], RemoteSettings{});
  EXPECT_EQ(received[1], expected);
}

TEST_F(FirebaseRemoteServiceTest, WithoutASourceTheDefaultsStay) {
  auto client = makeClient(makeConfig(false));
  int deliveries = 0;
  auto subscription = client.asPublisher().sink([&](const RemoteSettings&) { ++deliveries; });
  client.setup();
  settle();
  becomeActive();
  settle();
  EXPECT_EQ(client.value(), RemoteSettings{});
  // Only the defaults from subscription arrive. Neither setup nor activation without a source
  // produces another delivery.
  EXPECT_EQ(deliveries, 1);
}

TEST_F(FirebaseRemoteServiceTest, NextLaunchPublishesTheCachedValuesBeforeItsOwnFetch) {
  writeSource(R"({"start_theme":"light"})");
  {
    auto first = makeClient(makeConfig());
    first.setup();
    settle();
    ASSERT_EQ(first.value().startTheme, Theme::light);
  }
  writeSource(R"({"start_theme":"auto"})");
  clock = clock + 4000;  // past the hour, so the new launch fetches too
  auto second = makeClient(makeConfig());
  second.setup();
  EXPECT_EQ(second.value().startTheme, Theme::light) << "published at setup, before the fetch";
  settle();
  EXPECT_EQ(second.value().startTheme, Theme::automatic);
}

TEST_F(FirebaseRemoteServiceTest, ActivationFetchesAtMostHourly) {
  writeSource(R"({"user_cohort":"one"})");
  auto client = makeClient(makeConfig());
  client.setup();
  settle();
  ASSERT_EQ(client.value().userCohort, "one");

  writeSource(R"({"user_cohort":"two"})");
  // 3599 seconds is one short of the hour, so activation skips the fetch. One more second makes
  // 3600 and the fetch runs, so exactly an hour is enough.
  clock = clock + 3599;
  becomeActive();
  settle();
  EXPECT_EQ(client.value().userCohort, "one");

  clock = clock + 1;
  becomeActive();
  settle();
  EXPECT_EQ(client.value().userCohort, "two");
}

TEST_F(FirebaseRemoteServiceTest, FailedFetchKeepsTheSettingsAndTheirSubscribersUntouched) {
  writeSource(R"({"start_tab":"settings"})");
  auto config = makeConfig();
  auto client = makeClient(config);
  client.setup();
  settle();
  int deliveries = 0;
  auto subscription = client.asPublisher().sink([&](const RemoteSettings&) { ++deliveries; });
  settle();
  ASSERT_EQ(deliveries, 1);

  // Broken sources: malformed JSON, an array instead of an object, and an empty file. Each is an
  // hour after the last so a fetch is attempted.
  for (const char* broken : {"{not json", "[1,2,3]", ""}) {
    SCOPED_TRACE(broken);
    writeSource(broken);
    clock = clock + 3600;
    becomeActive();
    settle();
    EXPECT_EQ(config->lastFetchStatus(), RemoteConfigFetchStatus::failure);
    EXPECT_EQ(client.value().startTab, HomeTab::settings);
  }
  // Still 1: failed fetches publish nothing to subscribers.
  EXPECT_EQ(deliveries, 1);
}

TEST_F(FirebaseRemoteServiceTest, KeysThatDisappearReturnToTheirDefaults) {
  writeSource(R"({"start_tab":"chat","user_cohort":"x"})");
  auto client = makeClient(makeConfig());
  client.setup();
  settle();
  writeSource(R"({"user_cohort":"x"})");
  clock = clock + 3600;
  becomeActive();
  settle();
  // With start_tab gone, the tab returns to its default of scan while the key still present keeps
  // its value.
  EXPECT_EQ(client.value().startTab, HomeTab::scan);
  EXPECT_EQ(client.value().userCohort, "x");
}

TEST_F(FirebaseRemoteServiceTest, ConstantClientPublishesItsValueOnceOnTheMainQueue) {
  RemoteSettings fixed;
  fixed.startTab = HomeTab::art;
  auto client = RemoteSettingsClient<RemoteSettings>::constant(fixed);
  client.setup();
  std::vector<RemoteSettings> received;
  auto subscription =
      client.asPublisher().sink([&](const RemoteSettings& value) { received.push_back(value); });
  // setup and subscribing deliver nothing synchronously. The single value arrives when the main
  // queue drains.
  EXPECT_TRUE(received.empty());
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(received, std::vector<RemoteSettings>{fixed});
  EXPECT_EQ(client.value(), fixed);
}

}  // namespace
}  // namespace tz

/*
 * Checks that an event flagged as unique reaches each service drain exactly once when many threads
 * log it at the same moment, and that the flag persisted in the defaults file stops it again after
 * a simulated restart. It also checks that plain events, errors and distinct unique events from
 * many threads are each counted correctly. The helper releases all threads together so that their
 * `log` calls overlap. Each drain is wrapped in a `CountingDrain`, and the tests assert on its
 * counts as well as on the JSONL logs the service clients write into a temporary folder.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "app/analytics/analytics.h"
#include "app/analytics/service_drains.h"
#include "recording_drain.h"
#include "temporary_folder.h"

namespace tz {
namespace {

using testing::CountingDrain;
using testing::TemporaryFolder;

// 8 threads times 1000 calls gives 8000 `log` calls of the same event per run.
constexpr int kThreads = 8;
constexpr int kCallsPerThread = 1000;

// Logs the same unique event from many threads at once, all released together.
void logFromManyThreads(Analytics& analytics, const AnalyticsEvent& event) {
  // `ready` and `go` form a start barrier: each thread checks in, then spins until the main thread
  // sees all 8 and releases them together.
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Capturing by reference is fine here because every thread is joined before the function
    // returns.
    threads.emplace_back([&] {
      ready.fetch_add(1);
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < kCallsPerThread; ++i) analytics.log(event);
    });
  }
  while (ready.load() < kThreads) std::this_thread::yield();
  // Released only after every thread has checked in, so no thread can finish its loop before the
  // others start.
  go.store(true);
  for (auto& thread : threads) thread.join();
}

TEST(AnalyticsThreadsTest, AUniqueEventFromEightThreadsPassesExactlyOnceEvenAfterARestart) {
  TemporaryFolder folder;
  auto defaultsFile = folder.path() / "defaults.json";
  FirebaseAnalyticsSdk firebase(AnalyticsSdkLog(folder.path() / "firebase.jsonl"));
  CrashReportingSdk crashes(AnalyticsSdkLog(folder.path() / "crashes.jsonl"));
  FacebookAppEventsSdk facebook(AnalyticsSdkLog(folder.path() / "facebook.jsonl"));
  AppMetricaSdk metrica(AnalyticsSdkLog(folder.path() / "appmetrica.jsonl"));
  // Activated once, before both runs, because an inactive client refuses events and prints a
  // failure line instead.
  metrica.activate(*AppMetricaSdk::makeConfiguration("3f6b2c1e-8d4a-4f7b-9c2e-5a1d7e9b4c60"));
  // Each run builds new counting wrappers, so the counts start at zero after the simulated
  // restart.
  auto makeDrains = [&] {
    return std::vector<std::shared_ptr<CountingDrain>>{
        std::make_shared<CountingDrain>(
            std::make_shared<FirebaseAnalyticsDrain>(firebase, crashes)),
        std::make_shared<CountingDrain>(std::make_shared<FacebookAnalyticsDrain>(facebook)),
        std::make_shared<CountingDrain>(std::make_shared<TenjinAnalyticsDrain>()),
        std::make_shared<CountingDrain>(std::make_shared<AppMetricaAnalyticsDrain>(metrica)),
        std::make_shared<CountingDrain>(std::make_shared<TraceAnalytics>()),
    };
  };
  auto event = AnalyticsEvent::plain("User Cohort Registered", {{"Cohort", "b"}}, true);

  for (int run = 0; run < 2; ++run) {  // the second run is the app started again
    auto drains = makeDrains();
    // A fresh `Analytics` over the same defaults file stands in for a relaunch: only what the file
    // holds carries over.
    Analytics analytics(std::make_shared<UserDefaults>(defaultsFile),
                        {drains.begin(), drains.end()});
    analytics.setEnabled(true);
    logFromManyThreads(analytics, event);
    // In the first run exactly one of the 8000 calls passes to each drain; in the second run none
    // do, because the stored flag blocks it.
    for (const auto& drain : drains) EXPECT_EQ(drain->count(), run == 0 ? 1 : 0) << "run " << run;

    // Read back through a new `UserDefaults` on the same file, so the check sees what was
    // persisted.
    auto stored = UserDefaults(defaultsFile).dictionaryRepresentation();
    int flags = 0;
    for (const auto& [key, value] : stored) {
      // `rfind(prefix, 0) == 0` tests whether the key starts with the prefix.
      if (key.rfind(kOneShotKeyPrefix, 0) == 0) ++flags;
    }
    // Still exactly one flag after the second run, so a repeat does not add a duplicate key.
    EXPECT_EQ(flags, 1);
    EXPECT_EQ(stored.at("disposable_event_User Cohort Registered"), PropertyListValue(true));
  }
  // What reached the services: one event each, none in crash reporting.
  EXPECT_EQ(firebase.log().entries().size(), 1u);
  EXPECT_EQ(facebook.log().entries().size(), 1u);
  EXPECT_EQ(metrica.log().entries().size(), 2u);  // the activation and the event
  // A plain event never produces a crash record.
  EXPECT_TRUE(crashes.log().entries().empty());
}

TEST(AnalyticsThreadsTest, PlainErrorAndDistinctUniqueEventsFromManyThreads) {
  auto drain = std::make_shared<CountingDrain>(std::make_shared<TraceAnalytics>());
  // In-memory defaults, so no flag survives the test.
  Analytics analytics(UserDefaults::inMemory(), {drain});
  analytics.setEnabled(true);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i) {
        analytics.log(AnalyticsEvent::plain("Plain"));
        analytics.logError(Error("Thread", t));
        // Each thread has its own unique name, so there are 8 distinct flags. Per thread, 100
        // plain events plus 100 errors pass, plus its unique event once: 8 × 200 + 8 = 1608.
        analytics.log(AnalyticsEvent::plain("Unique " + std::to_string(t), {}, true));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // Every plain and error event, and each thread's own unique event once.
  EXPECT_EQ(drain->count(), kThreads * 200 + kThreads);
}

}  // namespace
}  // namespace tz

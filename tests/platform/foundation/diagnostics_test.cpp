/*
 * Tests the diagnostics lists. reportMisuse and reportFailure record domain and message on
 * separate lists, kept across threads until cleared. Each report is printed as "domain: message"
 * to stderr unless TEZMO_RUNNING_TESTS is "1". Only the latest kKeptFailures failures are kept,
 * and fatalFailure writes its message and aborts.
 */
#include "foundation/diagnostics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tz {
namespace {

TEST(DiagnosticsTest, ReportsFromManyThreadsAreAllKeptUntilCleared) {
  clearRecordedMisuse();
  constexpr int kThreads = 4;
  constexpr int kEach = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) {
        // Each thread has its own domain, so every domain and message pair is unique, and a lost
        // or duplicated report shows up as too few distinct entries.
        reportMisuse("Domain" + std::to_string(t), std::to_string(i));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  auto reports = recordedMisuse();
  ASSERT_EQ(reports.size(), static_cast<std::size_t>(kThreads * kEach));
  std::set<std::string> distinct;
  for (const auto& report : reports) distinct.insert(report.domain + "/" + report.message);
  EXPECT_EQ(distinct.size(), reports.size());
  clearRecordedMisuse();
  EXPECT_TRUE(recordedMisuse().empty());
}

// Printed to stderr only outside tests; recorded either way, misuse and
// failures each on their own list.
TEST(DiagnosticsTest, PrintedOnlyOutsideTests) {
  struct Case {
    const char* environment;  // TEZMO_RUNNING_TESTS, or none
    std::string printed;
  };
  const std::vector<Case> cases{
      {"1", ""},
      {nullptr, "Area: a fault\n"},
      {"0", "Area: a fault\n"},
  };
  // The variable is saved and restored afterwards, since the death test below requires it to be
  // "1".
  const char* original = std::getenv("TEZMO_RUNNING_TESTS");
  std::optional<std::string> saved = original ? std::optional<std::string>(original) : std::nullopt;
  for (const Case& c : cases) {
    if (c.environment) {
      setenv("TEZMO_RUNNING_TESTS", c.environment, 1);
    } else {
      unsetenv("TEZMO_RUNNING_TESTS");
    }
    clearRecordedMisuse();
    clearRecordedFailures();
    ::testing::internal::CaptureStderr();
    reportMisuse("Area", "a fault");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.printed)
        << (c.environment ? c.environment : "unset");
    EXPECT_EQ(recordedMisuse(), (std::vector<MisuseReport>{{"Area", "a fault"}}));
    EXPECT_TRUE(recordedFailures().empty());

    ::testing::internal::CaptureStderr();
    reportFailure("Area", "a fault");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.printed)
        << (c.environment ? c.environment : "unset");
    EXPECT_EQ(recordedFailures(), (std::vector<FailureReport>{{"Area", "a fault"}}));
    // The misuse report from earlier in this case is still there, so reportFailure leaves the
    // misuse list alone.
    EXPECT_EQ(recordedMisuse().size(), 1u);
  }
  if (saved) {
    setenv("TEZMO_RUNNING_TESTS", saved->c_str(), 1);
  } else {
    unsetenv("TEZMO_RUNNING_TESTS");
  }
  clearRecordedMisuse();
  clearRecordedFailures();
}

// A failure that repeats for the whole run keeps only the latest reports.
TEST(DiagnosticsTest, OnlyTheLatestFailuresAreKept) {
  clearRecordedFailures();
  for (std::size_t i = 0; i < kKeptFailures + 5; ++i) {
    reportFailure("Frame", std::to_string(i));
  }
  const auto kept = recordedFailures();
  ASSERT_EQ(kept.size(), kKeptFailures);
  // With kKeptFailures + 5 reports, the first five (0 to 4) are dropped, so the oldest kept is "5"
  // and the newest is kKeptFailures + 4.
  EXPECT_EQ(kept.front().message, "5");
  EXPECT_EQ(kept.back().message, std::to_string(kKeptFailures + 4));
  clearRecordedFailures();
  EXPECT_TRUE(recordedFailures().empty());
}

// The end of the program is always written out, also under tests.
TEST(DiagnosticsDeathTest, FatalFailureIsWrittenAndAborts) {
  ASSERT_EQ(std::getenv("TEZMO_RUNNING_TESTS"), std::string("1"));
  // The anchored pattern demands exactly this one line on stderr.
  EXPECT_DEATH(fatalFailure("the bundle is gone"), "^Fatal error: the bundle is gone\n$");
}

}  // namespace
}  // namespace tz

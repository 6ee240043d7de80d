/*
 * Tests Analytics gating and once-only logic against recording drains and UserDefaults files in a
 * temporary folder. Events are dropped until setEnabled(true). A unique event sets a
 * disposable_event_ flag and passes only while that flag is not a boolean true, and errors ignore
 * the flag. Drains run in order and may log from inside a call. The tests also cover Analytics as
 * the soft-assertion error tracker and HistoryAnalytics, which records events without forwarding
 * them.
 */
#include "app/analytics/analytics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "recording_drain.h"
#include "temporary_folder.h"
#include "utils/core/soft_assertion.h"

namespace tz {
namespace {

using testing::RecordingDrain;
using testing::TemporaryFolder;

class AnalyticsTest : public ::testing::Test {
 protected:
  std::shared_ptr<Analytics> makeAnalytics(std::vector<std::shared_ptr<AnalyticsDrain>> drains) {
    return std::make_shared<Analytics>(std::make_shared<UserDefaults>(defaultsFile()),
                                       std::move(drains));
  }
  // A file rather than in-memory defaults, so a second Analytics over the same path sees the flags
  // saved by the first.
  std::filesystem::path defaultsFile() const { return folder.path() / "defaults.json"; }

  TemporaryFolder folder;
  std::shared_ptr<RecordingDrain> drain = std::make_shared<RecordingDrain>();
};

TEST_F(AnalyticsTest, DropsEverythingUntilEnabled) {
  auto analytics = makeAnalytics({drain});
  analytics->log(AnalyticsEvent::plain("Early"));
  analytics->log(AnalyticsEvent::plain("Cohort", {}, true));
  analytics->logError(Error("D", 1));
  EXPECT_TRUE(drain->events().empty());
  // has_value tells an unset flag apart from one stored as false.
  EXPECT_FALSE(analytics->dispatcher().storage()->boolean("disposable_event_Cohort").has_value())
      << "a unique event dropped while disabled sets no flag";

  analytics->setEnabled(true);
  analytics->log(AnalyticsEvent::plain("Cohort", {}, true));
  EXPECT_EQ(drain->names(), std::vector<std::string>{"Cohort"});
}

TEST_F(AnalyticsTest, AUniqueEventPassesOncePerInstallation) {
  {
    auto analytics = makeAnalytics({drain});
    analytics->setEnabled(true);
    analytics->log(AnalyticsEvent::plain("Registered", {{"Cohort", "a"}}, true));
    analytics->log(AnalyticsEvent::plain("Registered", {{"Cohort", "a"}}, true));
    // Of the three unique logs only the first passes: the second "a" and the "b" are dropped,
    // because the flag key holds only the name.
    analytics->log(AnalyticsEvent::plain("Registered", {{"Cohort", "b"}}, true));
    // A plain event of the same name is never held back.
    analytics->log(AnalyticsEvent::plain("Registered", {{"Cohort", "c"}}));
    analytics->log(AnalyticsEvent::plain("Registered", {{"Cohort", "c"}}));
    // Three events: the first unique "a" and both plain "c" logs.
    ASSERT_EQ(drain->events().size(), 3u);
    EXPECT_EQ(drain->events()[0].asPlain()->params.at("Cohort"), "a");
    EXPECT_EQ(drain->events()[1].asPlain()->params.at("Cohort"), "c");
  }
  // The flag is on disk: a new process over the same defaults drops it too.
  UserDefaults reopened(defaultsFile());
  EXPECT_EQ(reopened.boolean("disposable_event_Registered"), true);
  // The same drain is reused, so a count still at three shows that the restarted instance dropped
  // cohort "z".
  auto restarted = makeAnalytics({drain});
  restarted->setEnabled(true);
  restarted->log(AnalyticsEvent::plain("Registered", {{"Cohort", "z"}}, true));
  EXPECT_EQ(drain->events().size(), 3u);
}

TEST_F(AnalyticsTest, TheFlagIsReadAsABooleanOnly) {
  struct Case {
    const char* what;
    std::optional<PropertyListValue> stored;
    bool passes;
  };
  // Only a stored boolean true blocks the event; the string "true" and the integer 1 still pass,
  // and every case ends with the flag overwritten to true.
  std::vector<Case> cases = {
      {"missing", std::nullopt, true},           {"false", PropertyListValue(false), true},
      {"true", PropertyListValue(true), false},  {"text \"true\"", PropertyListValue("true"), true},
      {"integer 1", PropertyListValue(1), true},
  };
  for (const auto& c : cases) {
    // Each case gets fresh in-memory storage, so no flag carries over between cases.
    auto storage = UserDefaults::inMemory();
    if (c.stored) storage->set("disposable_event_E", *c.stored);
    auto local = std::make_shared<RecordingDrain>();
    Analytics analytics(storage, {local});
    analytics.setEnabled(true);
    analytics.log(AnalyticsEvent::plain("E", {}, true));
    EXPECT_EQ(local->events().size(), c.passes ? 1u : 0u) << c.what;
    EXPECT_EQ(storage->boolean("disposable_event_E"), true) << c.what;
  }
}

TEST_F(AnalyticsTest, ErrorEventsAlwaysPass) {
  auto analytics = makeAnalytics({drain});
  analytics->setEnabled(true);
  // Setting the flag for the error's domain shows that errors ignore it; all three reach the
  // drain, the duplicate included.
  analytics->dispatcher().storage()->set("disposable_event_D", true);
  analytics->logError(Error("D", 1));
  analytics->logError(Error("D", 1));
  analytics->log(AnalyticsEvent::error(Error("D", 2)));
  ASSERT_EQ(drain->events().size(), 3u);
  EXPECT_EQ(drain->events()[2], AnalyticsEvent::error(Error("D", 2)));
}

TEST_F(AnalyticsTest, DrainsRunInOrderAndMayLogOnceOnlyEventsThemselves) {
  std::vector<std::string> order;
  std::shared_ptr<Analytics> analytics;
  auto first = std::make_shared<RecordingDrain>([&](const AnalyticsEvent& event) {
    order.push_back("first " + event.asPlain()->name);
    // Same thread, inside the once-only lock: must not block.
    if (event.asPlain()->name == "Outer") analytics->log(AnalyticsEvent::plain("Inner", {}, true));
  });
  auto second = std::make_shared<RecordingDrain>(
      [&](const AnalyticsEvent& event) { order.push_back("second " + event.asPlain()->name); });
  analytics = makeAnalytics({first, second});
  analytics->setEnabled(true);
  analytics->log(AnalyticsEvent::plain("Outer", {}, true));
  // The inner event reaches both drains before the second drain sees the outer one, which shows
  // that dispatch to the drains is synchronous and depth-first.
  EXPECT_EQ(order, (std::vector<std::string>{"first Outer", "first Inner", "second Inner",
                                             "second Outer"}));
}

TEST_F(AnalyticsTest, IsTheErrorTrackerOfSoftAssertions) {
  auto analytics = makeAnalytics({drain});
  // The previous tracker is saved and put back at the end, so other tests keep theirs.
  auto previous = errorTracker.get();
  errorTracker.set(analytics);
  softAssertionFailure("failed to write to: x", "disk full");
  analytics->setEnabled(true);
  softAssertionFailure("failed to write to: x", "disk full");
  errorTracker.set(previous);
  auto events = drain->events();
  ASSERT_EQ(events.size(), 1u) << "the report made while disabled is lost";
  const auto* report = events[0].asError();
  ASSERT_NE(report, nullptr);
  // The domain is the message under "[Assertion]: " in title case, and the detail goes under the
  // userInfo key "message".
  EXPECT_EQ(report->error.domain(), "[Assertion]: Failed To Write To: X");
  EXPECT_EQ(report->error.userInfo().at("message"), "disk full");
}

TEST_F(AnalyticsTest, HistoryAnalyticsRecordsEverythingInOrder) {
  HistoryAnalytics history(UserDefaults::inMemory());
  EXPECT_FALSE(history.isEnabled());
  history.log(AnalyticsEvent::plain("A", {}, true));
  history.log(AnalyticsEvent::plain("A", {}, true));
  history.logError(Error("D", 1));  // reaches the overriding log
  history.send(AnalyticsEvent::plain("B"));
  EXPECT_EQ(history.events(),
            (std::vector<AnalyticsEvent>{
                AnalyticsEvent::plain("A", {}, true), AnalyticsEvent::plain("A", {}, true),
                AnalyticsEvent::error(Error("D", 1)), AnalyticsEvent::plain("B")}));
  // HistoryAnalytics has no drains and sets no once-only flag, yet it starts disabled and still
  // records every event.
  EXPECT_TRUE(history.drain()->drains().empty());
  EXPECT_FALSE(history.dispatcher().storage()->boolean("disposable_event_A").has_value());
}

}  // namespace
}  // namespace tz

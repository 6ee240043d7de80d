/*
 * Checks AnalyticsEvent equality, hashing and the one-shot key. Equality ignores the order of
 * parameters but follows the name's case, the values, the number of parameters, the unique flag
 * and the event kind. Error events compare domain, code and user info.
 */
#include "app/analytics/analytics_event.h"

#include <gtest/gtest.h>

#include <unordered_set>
#include <vector>

namespace tz {
namespace {

TEST(AnalyticsEventTest, EqualityFollowsCaseAndPayload) {
  auto base = AnalyticsEvent::plain("Message Sent", {{"Source", "chat"}, {"Mode", "text"}});
  struct Case {
    const char* what;
    AnalyticsEvent other;
    bool equal;
  };
  std::vector<Case> cases = {
      {"same", AnalyticsEvent::plain("Message Sent", {{"Mode", "text"}, {"Source", "chat"}}), true},
      {"other name", AnalyticsEvent::plain("Message sent", {{"Source", "chat"}, {"Mode", "text"}}),
       false},
      {"other value", AnalyticsEvent::plain("Message Sent", {{"Source", "scan"}, {"Mode", "text"}}),
       false},
      {"fewer params", AnalyticsEvent::plain("Message Sent", {{"Source", "chat"}}), false},
      {"unique",
       AnalyticsEvent::plain("Message Sent", {{"Source", "chat"}, {"Mode", "text"}}, true), false},
      {"error", AnalyticsEvent::error(Error("Message Sent", 0)), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base == c.other, c.equal) << c.what;
    // Hashes are compared only for equal pairs, since unequal events may share a hash.
    if (c.equal) {
      EXPECT_EQ(base.hash(), c.other.hash()) << c.what;
    }
  }
  EXPECT_EQ(AnalyticsEvent::error(Error("D", 1, {{"k", "v"}})),
            AnalyticsEvent::error(Error("D", 1, {{"k", "v"}})));
  // The same domain with a different code is unequal.
  EXPECT_NE(AnalyticsEvent::error(Error("D", 1)), AnalyticsEvent::error(Error("D", 2)));
  EXPECT_NE(AnalyticsEvent::error(Error("D", 1, {{"k", "v"}})),
            AnalyticsEvent::error(Error("D", 1)));

  // Six cases plus the base, where one case equals the base, must give six distinct entries.
  std::unordered_set<AnalyticsEvent> set;
  for (const auto& c : cases) set.insert(c.other);
  set.insert(base);
  EXPECT_EQ(set.size(), cases.size()) << "the base and its equal case make one entry";
}

TEST(AnalyticsEventTest, OneShotKeyIsThePrefixAndTheNameOrDomain) {
  EXPECT_EQ(AnalyticsEvent::plain("User Cohort Registered", {{"Cohort", "a"}}, true).oneShotKey(),
            "disposable_event_User Cohort Registered");
  EXPECT_EQ(AnalyticsEvent::plain("Deeplink").oneShotKey(), "disposable_event_Deeplink");
  // The key is disposable_event_ followed by the name, or the domain for errors, whatever the
  // unique flag or parameters.
  EXPECT_EQ(AnalyticsEvent::error(Error("[Assertion]: Bad", 1)).oneShotKey(),
            "disposable_event_[Assertion]: Bad");
}

}  // namespace
}  // namespace tz

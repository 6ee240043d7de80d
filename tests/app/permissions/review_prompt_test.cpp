/*
 * Tests ReviewPrompt::requestReviewIfNeeded against a Fixture whose services report connectivity,
 * a tweak switch and a scene through lambdas over its fields, keep the counter in AppSettings over
 * in-memory defaults, and count review requests. When all three hold, each call raises
 * reviewsRequested by one and requests a review only when the count before the call is 3, 10, 20
 * or 50. If any one of them fails, the counter and the request count stay unchanged.
 */
#include "app/permissions/review_prompt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "app/settings/app_settings.h"
#include "foundation/user_defaults.h"

namespace tz {
namespace {

struct Fixture {
  bool connected = true;
  bool tweakOn = true;
  bool scene = true;
  int requests = 0;
  std::shared_ptr<AppSettings> settings = std::make_shared<AppSettings>(UserDefaults::inMemory());

  // The lambdas read the fields when called, so a test can change them after services() is built;
  // capturing this means the Fixture must outlive the returned services.
  ReviewPrompt::Services services() {
    return {[this] { return connected; }, [this] { return tweakOn; }, [this] { return scene; },
            settings, [this] { ++requests; }};
  }
};

TEST(ReviewPromptTest, PromptsOnlyWhenTheCounterIsAtAThreshold) {
  struct Case {
    std::int64_t counter;
    bool prompts;
  };
  // The counter before the call decides: 3 prompts and 4 does not, while 500 shows there is no
  // threshold past 50.
  const Case cases[] = {{0, false}, {1, false}, {2, false},  {3, true},  {4, false},  {9, false},
                        {10, true}, {20, true}, {49, false}, {50, true}, {51, false}, {500, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.counter);
    Fixture fixture;
    fixture.settings->reviewsRequested = c.counter;
    EXPECT_EQ(ReviewPrompt::requestReviewIfNeeded(fixture.services()), c.prompts);
    EXPECT_EQ(fixture.requests, c.prompts ? 1 : 0);
    EXPECT_EQ(fixture.settings->reviewsRequested.value(), c.counter + 1);
  }
}

TEST(ReviewPromptTest, ThePromptComesOnTheFourthEleventhTwentyFirstAndFiftyFirstCall) {
  Fixture fixture;
  std::vector<int> promptedCalls;
  // Starting from 0, call n sees counter n - 1, so thresholds 3, 10, 20 and 50 fall on calls 4,
  // 11, 21 and 51.
  for (int call = 1; call <= 60; ++call) {
    if (ReviewPrompt::requestReviewIfNeeded(fixture.services())) promptedCalls.push_back(call);
  }
  EXPECT_EQ(promptedCalls, (std::vector<int>{4, 11, 21, 51}));
  EXPECT_EQ(fixture.requests, 4);
}

TEST(ReviewPromptTest, OfflineTweakOffOrNoSceneChangesNothing) {
  // Blockers 0, 1 and 2 switch off connectivity, the tweak and the scene in turn, each on its own,
  // with the counter sitting at the threshold 3.
  for (int blocker = 0; blocker < 3; ++blocker) {
    SCOPED_TRACE(blocker);
    Fixture fixture;
    fixture.settings->reviewsRequested = 3;
    fixture.connected = blocker != 0;
    fixture.tweakOn = blocker != 1;
    fixture.scene = blocker != 2;
    EXPECT_FALSE(ReviewPrompt::requestReviewIfNeeded(fixture.services()));
    EXPECT_EQ(fixture.settings->reviewsRequested.value(), 3);
    EXPECT_EQ(fixture.requests, 0);
  }
}

}  // namespace
}  // namespace tz

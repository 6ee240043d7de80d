#include "app/kit/progress_delay.h"

#include <gtest/gtest.h>

#include <vector>

#include "combine/cancellable.h"
#include "dispatch/main_queue.h"

namespace tz {
namespace {

// What the delay told its listener and announced, as the clock moves on.
struct Recorded {
  ProgressDelay delay;
  std::vector<bool> told;
  int announced = 0;
  AnyCancellable announcements;

  Recorded() {
    delay.onVisibleChanged = [this](bool visible) { told.push_back(visible); };
    announcements = delay.objectWillChange().sink([this] { ++announced; });
  }
};

TEST(ProgressDelayTest, ShowsOnlyOnceAWaitHasRunPastItsDelay) {
  MainQueueTestScope scope;
  Recorded r;
  r.delay.begin();
  MainQueue::shared().advance(0.2);
  r.delay.end();
  MainQueue::shared().advance(1);
  EXPECT_FALSE(r.delay.isVisible()) << "a short wait shows nothing";
  EXPECT_TRUE(r.told.empty());
  EXPECT_EQ(r.announced, 0);

  r.delay.begin();
  MainQueue::shared().advance(0.2);
  r.delay.begin();  // still the same wait: it keeps its start
  MainQueue::shared().advance(0.15);
  EXPECT_TRUE(r.delay.isVisible());
  r.delay.end();
  EXPECT_FALSE(r.delay.isVisible());
  r.delay.end();
  EXPECT_EQ(r.told, (std::vector<bool>{true, false}));
  EXPECT_EQ(r.announced, 2);
}

TEST(ProgressDelayTest, ADelayGoneBeforeItsTimeLeavesNothingToRun) {
  MainQueueTestScope scope;
  {
    ProgressDelay delay;
    delay.begin();
  }
  MainQueue::shared().advance(1);  // under the sanitizers a dangling timer would be caught here
  EXPECT_EQ(MainQueue::shared().runUntilIdle(), 0u);
}

}  // namespace
}  // namespace tz

/*
 * Tests Timer against the fixture's MainQueue, whose clock the test moves with advance, firing
 * whatever falls due along the way. record() gives an action that logs queue.now() at each firing.
 * The tests cover one-shot and repeating timers, invalidation from outside and inside the action,
 * and skipping firings missed during a slow action. They also cover the minimum repeat interval
 * and timers created unscheduled.
 */
#include "dispatch/timer.h"

#include <gtest/gtest.h>

#include <vector>

namespace tz {
namespace {

class TimerTest : public ::testing::Test {
 protected:
  MainQueueTestScope scope;
  MainQueue& queue = MainQueue::shared();
  std::vector<double> firings;
  // The action captures this, so it must not outlive the fixture.
  Timer::Action record() {
    return [this](Timer&) { firings.push_back(queue.now()); };
  }
};

TEST_F(TimerTest, OneShotFiresOnceAtItsTime) {
  auto timer = Timer::scheduled(1.5, false, record());
  queue.advance(1.4);
  EXPECT_TRUE(firings.empty());
  queue.advance(10);
  // The timer fires at its own time 1.5, not at the time advance reached, and a one-shot is no
  // longer valid after firing.
  EXPECT_EQ(firings, std::vector<double>{1.5});
  EXPECT_FALSE(timer->isValid());
}

TEST_F(TimerTest, RepeatingFiresEveryIntervalWithoutDrift) {
  auto timer = Timer::scheduled(0.2, true, record());
  queue.advance(1.0);
  ASSERT_EQ(firings.size(), 5u);
  for (std::size_t i = 0; i < firings.size(); ++i) {
    // Firings land on multiples of the interval from the start (0.2, 0.4, up to 1.0) rather than
    // adding the interval to each firing, so errors do not build up.
    EXPECT_NEAR(firings[i], 0.2 * double(i + 1), 1e-9);
  }
  timer->invalidate();
  queue.advance(1.0);
  EXPECT_EQ(firings.size(), 5u);
}

TEST_F(TimerTest, InvalidateFromInsideTheAction) {
  int count = 0;
  Timer::scheduled(1, true, [&](Timer& timer) {
    if (++count == 3) timer.invalidate();
  });  // the returned pointer is dropped: the queue keeps the timer
  queue.advance(10);
  EXPECT_EQ(count, 3);
  // Invalidating during the third firing leaves nothing queued.
  EXPECT_EQ(queue.pendingCount(), 0u);
}

TEST_F(TimerTest, InvalidatedBeforeFiringNeverFires) {
  auto timer = Timer::scheduled(1, false, record());
  timer->invalidate();
  queue.advance(2);
  EXPECT_TRUE(firings.empty());
}

TEST_F(TimerTest, FiringsMissedWhileTheActionRanAreSkipped) {
  auto timer = Timer::scheduled(1, true, [&](Timer&) {
    firings.push_back(queue.now());
    // The nested advance moves now from 1 to 3.5 inside the action, so the firings at 2 and 3 are
    // skipped. The next one is the next multiple after 3.5, which is 4, then 5 before 5.5, leaving
    // the fire time at 6.
    if (firings.size() == 1) queue.advance(2.5);  // the first action takes 2.5 s
  });
  queue.advance(5.5);
  EXPECT_EQ(firings, (std::vector<double>{1, 4, 5}));
  EXPECT_DOUBLE_EQ(timer->fireTime(), 6);
  timer->invalidate();
}

TEST_F(TimerTest, ZeroIntervalRepeatingTimerCannotSpin) {
  int count = 0;
  auto timer = Timer::scheduled(0, true, [&](Timer&) { ++count; });
  // An interval of zero is raised to kMinimumRepeatInterval; the count bounds allow rounding
  // around 0.001 divided by that minimum.
  EXPECT_DOUBLE_EQ(timer->interval(), Timer::kMinimumRepeatInterval);
  queue.advance(0.001);
  EXPECT_GE(count, 9);
  EXPECT_LE(count, 11);
  timer->invalidate();
}

TEST_F(TimerTest, UnscheduledTimerWaitsUntilScheduledOnce) {
  auto timer = Timer::unscheduled(0.5, true, record());
  EXPECT_FALSE(timer->isScheduled());
  EXPECT_TRUE(timer->isValid());
  queue.advance(2);
  EXPECT_TRUE(firings.empty());

  // Scheduling at time 2 starts the interval from then, giving firings at 2.5 and 3.0 within the
  // next second.
  timer->schedule();
  timer->schedule();  // a second call changes nothing
  EXPECT_TRUE(timer->isScheduled());
  queue.advance(1.0);
  ASSERT_EQ(firings.size(), 2u);
  EXPECT_NEAR(firings[0], 2.5, 1e-9);
  EXPECT_NEAR(firings[1], 3.0, 1e-9);
  timer->invalidate();
  // scheduled() starts the timer at once, even with an empty action.
  auto started = Timer::scheduled(1, false, {});
  EXPECT_TRUE(started->isScheduled());
  started->invalidate();
}

TEST_F(TimerTest, InvalidatedBeforeSchedulingNeverRuns) {
  auto timer = Timer::unscheduled(0.5, false, record());
  timer->invalidate();
  // schedule after invalidate is ignored.
  timer->schedule();
  queue.advance(2);
  EXPECT_TRUE(firings.empty());
  EXPECT_FALSE(timer->isScheduled());
}

}  // namespace
}  // namespace tz

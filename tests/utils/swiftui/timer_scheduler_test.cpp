/*
 * Checks that RunLoop::main(), used through TimerScheduler, starts an unscheduled timer's
 * countdown only when the timer is added. This is tested in each run-loop mode, along with adding
 * the same timer twice, an invalidated timer and a null timer. Time moves only through
 * queue_.advance on the test queue.
 */
#include "utils/swiftui/timer_scheduler.h"

#include <gtest/gtest.h>

#include <vector>

namespace tz {
namespace {

class TimerSchedulerTest : public ::testing::Test {
 protected:
  // Declared before queue_, so the test scope exists before the shared queue is referenced.
  MainQueueTestScope scope_;
  MainQueue& queue_ = MainQueue::shared();
};

TEST_F(TimerSchedulerTest, AddedTimerFiresInEveryModeFromTheMomentItIsAdded) {
  for (RunLoopMode mode : {RunLoopMode::defaultMode, RunLoopMode::common, RunLoopMode::tracking}) {
    std::vector<double> firings;
    auto timer = Timer::unscheduled(1, false, [&](Timer&) { firings.push_back(queue_.now()); });
    const double start = queue_.now();
    // Three seconds pass with the timer not yet added, and it does not fire.
    queue_.advance(3);
    EXPECT_TRUE(firings.empty());

    TimerScheduler& scheduler = RunLoop::main();
    scheduler.add(timer, mode);
    scheduler.add(timer, mode);  // adding again schedules nothing more
    queue_.advance(5);
    ASSERT_EQ(firings.size(), 1u) << static_cast<int>(mode);
    // The one-second interval counts from when the timer was added: start + 3 + 1 = start + 4.
    EXPECT_NEAR(firings[0], start + 4, 1e-9);
    // A non-repeating timer is no longer valid after it fires once.
    EXPECT_FALSE(timer->isValid());
  }
}

TEST_F(TimerSchedulerTest, InvalidatedOrMissingTimerIsIgnored) {
  int firings = 0;
  // The timer repeats but is invalidated before it is added, so it never fires.
  auto timer = Timer::unscheduled(1, true, [&](Timer&) { ++firings; });
  timer->invalidate();
  RunLoop::main().add(timer, RunLoopMode::common);
  // Adding nullptr is ignored rather than scheduled.
  RunLoop::main().add(nullptr, RunLoopMode::common);
  queue_.advance(5);
  EXPECT_EQ(firings, 0);
  EXPECT_FALSE(timer->isScheduled());
}

}  // namespace
}  // namespace tz

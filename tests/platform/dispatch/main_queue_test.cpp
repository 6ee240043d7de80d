/*
 * Tests MainQueue, which runs immediate and delayed work on the thread that drains it. Under a
 * MainQueueTestScope it runs on a virtual clock that moves only through advance, runFor or run, so
 * delayed work is checked without waiting; useRealClock switches to wall time and useVirtualClock
 * holds it still again. Work can be posted from any thread and cancelled through the handle
 * asyncAfter returns.
 */
#include "dispatch/main_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tz {
namespace {

class MainQueueTest : public ::testing::Test {
 protected:
  MainQueueTestScope scope;
  // Declared after scope, so the shared queue is fetched once the scope is in place.
  MainQueue& queue = MainQueue::shared();
  std::vector<std::string> log;
};

TEST_F(MainQueueTest, AsyncWorkWaitsForTheDrainAndRunsInOrder) {
  queue.async([&] { log.push_back("a"); });
  queue.async([&] {
    log.push_back("b");
    queue.async([&] { log.push_back("posted while draining"); });
  });
  queue.async([&] { log.push_back("c"); });
  EXPECT_TRUE(log.empty());

  // Counts every item run, including the one posted while draining, which runs after those already
  // queued.
  EXPECT_EQ(queue.runUntilIdle(), 4u);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "posted while draining"}));
  EXPECT_EQ(queue.runUntilIdle(), 0u);
}

TEST_F(MainQueueTest, DelayedWorkRunsAtItsDueTimeInDueOrder) {
  // Records the clock times ten as an int so the check compares an exact string.
  queue.asyncAfter(2.0, [&] { log.push_back("2s@" + std::to_string(int(queue.now() * 10))); });
  queue.asyncAfter(0.5, [&] { log.push_back("0.5s first"); });
  queue.asyncAfter(0.5, [&] { log.push_back("0.5s second"); });
  queue.asyncAfter(1.0, [&] {
    log.push_back("1s");
    queue.async([&] { log.push_back("async from 1s"); });
    queue.asyncAfter(0.25, [&] { log.push_back("1.25s"); });
  });
  queue.async([&] { log.push_back("now"); });

  queue.runUntilIdle();
  EXPECT_EQ(log, std::vector<std::string>{"now"});

  queue.advance(0.4);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_DOUBLE_EQ(queue.now(), 0.4);

  // Reaching 1.4 runs both 0.5s items in posting order, then 1s; its async follow-up runs before
  // 1.25s, which also falls inside this advance.
  queue.advance(1.0);  // to 1.4
  EXPECT_EQ(log, (std::vector<std::string>{"now", "0.5s first", "0.5s second", "1s",
                                           "async from 1s", "1.25s"}));
  queue.advance(0.6);  // to 2.0: due exactly at the end
  EXPECT_EQ(log.back(), "2s@20");
  EXPECT_EQ(queue.pendingCount(), 0u);
}

TEST_F(MainQueueTest, ClockStandsAtTheItemsDueTimeWhileItRuns) {
  std::vector<double> seen;
  for (double delay : {0.3, 0.1, 0.2}) {
    queue.asyncAfter(delay, [&] { seen.push_back(queue.now()); });
  }
  // Items run by due time, not posting order, each seeing now() equal to its own due time, and the
  // clock ends at the full advance.
  queue.advance(10);
  EXPECT_EQ(seen, (std::vector<double>{0.1, 0.2, 0.3}));
  EXPECT_DOUBLE_EQ(queue.now(), 10);
}

TEST_F(MainQueueTest, CancelledWorkNeverRuns) {
  auto first = queue.asyncAfter(1, [&] { log.push_back("first"); });
  auto second = queue.asyncAfter(1, [&] { log.push_back("second"); });
  first.cancel();
  EXPECT_TRUE(first.isCancelled());
  // A cancelled item no longer counts as pending.
  EXPECT_EQ(queue.pendingCount(), 1u);
  queue.advance(1);
  EXPECT_EQ(log, std::vector<std::string>{"second"});
  EXPECT_TRUE(second.hasRun());
  EXPECT_FALSE(first.hasRun());
  second.cancel();  // after it ran: nothing happens
}

TEST_F(MainQueueTest, CancelReleasesWhatTheWorkCaptured) {
  auto captured = std::make_shared<int>(1);
  std::weak_ptr<int> watch = captured;
  auto work = queue.asyncAfter(100, [captured = std::move(captured)] {});
  EXPECT_FALSE(watch.expired());
  work.cancel();
  EXPECT_TRUE(watch.expired());  // not only when its due time comes
}

TEST_F(MainQueueTest, NonPositiveDelayIsStillAsynchronous) {
  // Both 0 and -5 run at the next drain, not inside asyncAfter.
  for (double delay : {0.0, -5.0}) {
    bool ran = false;
    queue.asyncAfter(delay, [&] { ran = true; });
    EXPECT_FALSE(ran);
    queue.runUntilIdle();
    EXPECT_TRUE(ran) << delay;
  }
}

TEST_F(MainQueueTest, WorkFromOtherThreadsRunsOnTheDrivingThread) {
  EXPECT_TRUE(queue.isCurrent());
  std::atomic<int> wakeUps = 0;  // the handler runs on the posting threads
  queue.setWakeUpHandler([&] { ++wakeUps; });
  std::vector<std::thread> threads;
  std::vector<bool> ranOnMain(4, false);
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&, i] {
      EXPECT_FALSE(queue.isCurrent());
      for (int j = 0; j < 100; ++j) {
        queue.async([&, i] { ranOnMain[i] = queue.isCurrent(); });
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // The wake-up handler fires once per post from another thread: 4 threads times 100 posts.
  EXPECT_EQ(wakeUps, 400);
  EXPECT_EQ(queue.runUntilIdle(), 400u);
  EXPECT_EQ(ranOnMain, std::vector<bool>(4, true));
}

TEST_F(MainQueueTest, DrainDueLeavesWorkPostedMeanwhileForTheNextDrain) {
  queue.async([&] {
    log.push_back("first");
    queue.async([&] { log.push_back("later"); });
  });
  // drainDue runs only what was due when it started; the item posted meanwhile stays, due at time
  // 0.
  EXPECT_EQ(queue.drainDue(), 1u);
  EXPECT_EQ(log, std::vector<std::string>{"first"});
  EXPECT_EQ(queue.nextDueTime(), 0.0);
  EXPECT_EQ(queue.drainDue(), 1u);
  // An empty queue has no next due time.
  EXPECT_FALSE(queue.nextDueTime().has_value());
}

TEST_F(MainQueueTest, NextDueTimeSkipsCancelledWork) {
  auto early = queue.asyncAfter(1, [] {});
  queue.asyncAfter(3, [] {});
  EXPECT_EQ(queue.nextDueTime(), 1.0);
  early.cancel();
  EXPECT_EQ(queue.nextDueTime(), 3.0);
}

TEST_F(MainQueueTest, RunOnTheVirtualClockStopsWhenNothingIsLeft) {
  queue.asyncAfter(5, [&] { log.push_back("5s"); });
  queue.asyncAfter(7, [&] {
    log.push_back("7s");
    queue.stop();
  });
  queue.asyncAfter(9, [&] { log.push_back("9s"); });
  // run moves the clock from due time to due time until stop() ends it at 7, leaving the 9s item
  // pending.
  queue.run();
  EXPECT_EQ(log, (std::vector<std::string>{"5s", "7s"}));
  EXPECT_DOUBLE_EQ(queue.now(), 7);
  // runFor moves the clock one second to 8, short of the 9s item.
  queue.runFor(1);
  EXPECT_DOUBLE_EQ(queue.now(), 8);
  EXPECT_EQ(log.size(), 2u);
  // The second run reaches the 9s item and ends because nothing is left.
  queue.run();
  EXPECT_EQ(log.back(), "9s");
}

TEST_F(MainQueueTest, ResetDropsPendingWork) {
  bool ran = false;
  queue.asyncAfter(1, [&] { ran = true; });
  queue.advance(0.5);
  // The reset returns the clock to 0 and discards the item due at 1, so advancing past it runs
  // nothing.
  MainQueue::resetForTesting();
  EXPECT_DOUBLE_EQ(queue.now(), 0);
  queue.advance(5);
  EXPECT_FALSE(ran);
}

TEST_F(MainQueueTest, AnExceptionLeavesTheQueueUsable) {
  queue.async([] { throw std::runtime_error("boom"); });
  queue.async([&] { log.push_back("after"); });
  // The throw reaches the caller of runUntilIdle, and the second item stays queued for the next
  // drain.
  EXPECT_THROW(queue.runUntilIdle(), std::runtime_error);
  queue.runUntilIdle();
  EXPECT_EQ(log, std::vector<std::string>{"after"});
}

// The real clock, driven by a blocking loop: work posted from another thread
// wakes the loop, and stop() ends it. Nothing here sleeps.
TEST(MainQueueRealClockTest, RunLoopRunsPostedWorkUntilStopped) {
  MainQueueTestScope scope;
  MainQueue& queue = MainQueue::shared();
  queue.useRealClock();
  EXPECT_EQ(queue.clockKind(), MainQueue::ClockKind::realClock);
  std::vector<int> order;
  std::thread poster([&] {
    queue.async([&] { order.push_back(1); });
    queue.asyncAfter(0.01, [&] {
      order.push_back(3);
      queue.stop();
    });
    queue.async([&] { order.push_back(2); });
  });
  // run blocks on the real clock until stop() is called from the 0.01s item, after both async
  // posts have run.
  queue.run();
  poster.join();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  // advance is refused while the real clock is in use.
  EXPECT_THROW(queue.advance(1), std::logic_error);
}

TEST(MainQueueRealClockTest, RunForReturnsAfterItsTime) {
  MainQueueTestScope scope;
  MainQueue& queue = MainQueue::shared();
  queue.useRealClock();
  const double start = queue.now();
  queue.runFor(0.02);
  // runFor waits out at least the full duration on the real clock.
  EXPECT_GE(queue.now() - start, 0.02);
}

// The snapshot switches a running queue to the virtual clock: time goes on
// from where it was and stands still, and pending work keeps its due time.
TEST(MainQueueRealClockTest, TheVirtualClockGoesOnFromTheRealOne) {
  MainQueueTestScope scope;
  MainQueue& queue = MainQueue::shared();
  queue.useRealClock();
  int ran = 0;
  queue.asyncAfter(5, [&] { ++ran; });
  const double before = queue.now();
  queue.useVirtualClock();
  EXPECT_EQ(queue.clockKind(), MainQueue::ClockKind::virtualClock);
  const double switched = queue.now();
  EXPECT_GE(switched, before);
  queue.runUntilIdle();
  // Draining does not move the virtual clock.
  EXPECT_EQ(queue.now(), switched);
  queue.advance(4);
  EXPECT_EQ(ran, 0);
  // The item is due 5 after it was posted; 4 in total is not enough, while 5.5 covers any real
  // time that passed before the switch.
  queue.advance(1.5);
  EXPECT_EQ(ran, 1);
}

}  // namespace
// A clock held still while a window frame is checked catches up afterwards:
// work due within the held time is due as soon as the real clock resumes.
TEST(MainQueueRealClockTest, TheRealClockCatchesUpWithTheTimeItWasHeld) {
  MainQueueTestScope scope;
  MainQueue& queue = MainQueue::shared();
  queue.useRealClock();
  int ran = 0;
  queue.asyncAfter(3, [&] { ++ran; });
  queue.useVirtualClock();
  const double held = queue.now();
  // Passing 3.5 adds the held time, so the item due 3 after posting is due at once.
  queue.useRealClock(3.5);
  EXPECT_GE(queue.now(), held + 3.5);
  queue.runUntilIdle();
  EXPECT_EQ(ran, 1);
  // Without a held time it goes on from where it stood.
  queue.useVirtualClock();
  const double stood = queue.now();
  queue.useRealClock();
  EXPECT_LT(queue.now(), stood + 3);
}

}  // namespace tz

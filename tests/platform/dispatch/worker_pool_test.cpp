/*
 * Tests WorkerPool. It runs posted work on several threads at once, and waitUntilIdle waits for
 * all of it. Its destructor finishes queued work, and exceptions from work go to the diagnostics
 * failure list without stopping the pool. The shared pool runs work off the calling thread.
 */
#include "dispatch/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "foundation/diagnostics.h"

namespace tz {
namespace {

TEST(WorkerPoolTest, RunsWorkInParallelAndWaitsForAll) {
  WorkerPool pool(2);
  // Two items that can only finish together prove two threads run at once.
  std::promise<void> firstStarted, secondStarted;
  auto first = firstStarted.get_future().share();
  auto second = secondStarted.get_future().share();
  std::atomic<int> done = 0;
  pool.async([&] {
    firstStarted.set_value();
    // Each item waits for the other to start, so with fewer than two threads running at once this
    // would never finish.
    second.wait();
    ++done;
  });
  pool.async([&] {
    secondStarted.set_value();
    first.wait();
    ++done;
  });
  pool.waitUntilIdle();
  EXPECT_EQ(done, 2);
}

TEST(WorkerPoolTest, DestructionFinishesQueuedWorkDespiteExceptions) {
  clearRecordedFailures();
  std::atomic<int> done = 0;
  {
    WorkerPool pool(3);
    for (int i = 0; i < 100; ++i) {
      pool.async([&, i] {
        // The values 0, 10, up to 90 throw, giving 10 failures and 90 completed items.
        if (i % 10 == 0) throw std::runtime_error("failing item");
        ++done;
      });
    }
  }
  EXPECT_EQ(done, 90);
  // Each failing item is reported on the diagnostics channel.
  const FailureReport failing{"WorkerPool", "uncaught exception: failing item"};
  EXPECT_EQ(recordedFailures(), std::vector<FailureReport>(10, failing));
  clearRecordedFailures();
}

TEST(WorkerPoolTest, SharedPoolRunsOffTheCallingThread) {
  std::promise<std::thread::id> ranOn;
  WorkerPool::shared().async([&] { ranOn.set_value(std::this_thread::get_id()); });
  // get() blocks until the work has run, so no wait on the pool is needed.
  EXPECT_NE(ranOn.get_future().get(), std::this_thread::get_id());
}

}  // namespace
}  // namespace tz

/*
 * Exercises SerialQueue. Work posted with async runs in posting order on one background thread,
 * which is not the caller's. sync waits behind earlier work and then returns a value or rethrows.
 * Destroying the queue drains what is still queued. Exceptions from async work go to the
 * diagnostics failure list, which the throwing test clears before and after. The tests also cover
 * reentrant sync, posting from many threads, and a queue destroyed by its own last work.
 */
#include "dispatch/serial_queue.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "foundation/diagnostics.h"

namespace tz {
namespace {

TEST(SerialQueueTest, RunsWorkInOrderOnOneThread) {
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  {
    // The scope ends right after the loop, so the assertions below rely on destruction running all
    // 200 items before it returns.
    SerialQueue queue("test.order");
    for (int i = 0; i < 200; ++i) {
      queue.async([&, i] {
        order.push_back(i);
        threads.push_back(std::this_thread::get_id());
      });
    }
  }  // destruction finishes the queued work
  ASSERT_EQ(order.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
  for (auto id : threads) EXPECT_EQ(id, threads.front());
  // The one thread that ran the work is not the test's own thread.
  EXPECT_NE(threads.front(), std::this_thread::get_id());
}

TEST(SerialQueueTest, SyncReturnsTheValueAfterEarlierWork) {
  SerialQueue queue("test.sync");
  int counter = 0;
  for (int i = 0; i < 10; ++i) queue.async([&] { ++counter; });
  // sync is queued behind the ten async increments, so it sees all ten.
  EXPECT_EQ(queue.sync([&] { return counter; }), 10);
  EXPECT_FALSE(queue.isCurrent());
  // Inside sync the work is on the queue's thread, so isCurrent turns true there while it is false
  // outside.
  EXPECT_TRUE(queue.sync([&] { return queue.isCurrent(); }));
}

TEST(SerialQueueTest, SyncRethrowsAndTheQueueGoesOn) {
  clearRecordedFailures();
  SerialQueue queue("test.throw");
  EXPECT_THROW(queue.sync([]() -> int { throw std::runtime_error("bad"); }), std::runtime_error);
  queue.async([] { throw std::runtime_error("ignored"); });
  // Getting 7 proves the queue keeps running after both throws.
  EXPECT_EQ(queue.sync([] { return 7; }), 7);
  // Only the work nobody waits for is reported; sync hands its error back.
  EXPECT_EQ(
      recordedFailures(),
      (std::vector<FailureReport>{{"SerialQueue", "test.throw: uncaught exception: ignored"}}));
  clearRecordedFailures();
}

TEST(SerialQueueTest, SyncFromItsOwnThreadRunsInline) {
  SerialQueue queue("test.reentrant");
  // The inner sync is called on the queue's own thread and must run inline, since waiting behind
  // its own outer work would never end.
  int result = queue.sync([&] { return queue.sync([] { return 42; }); });
  EXPECT_EQ(result, 42);
}

TEST(SerialQueueTest, SendingFromManyThreadsLosesNothing) {
  SerialQueue queue("test.many");
  int total = 0;
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t) {
    senders.emplace_back([&] {
      for (int i = 0; i < 250; ++i) queue.async([&] { ++total; });
    });
  }
  for (auto& sender : senders) sender.join();
  // Joining the senders only proves all 1000 items were posted; waitUntilIdle makes sure they ran,
  // and since they run on one thread, total needs no atomic.
  queue.waitUntilIdle();
  EXPECT_EQ(total, 1000);
}

// An owner released by the last work on its own queue must not crash.
TEST(SerialQueueTest, OwnerReleasedByItsOwnWork) {
  struct Owner {
    SerialQueue queue{"test.owner"};
  };
  auto owner = std::make_shared<Owner>();
  auto done = std::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  Owner* raw = owner.get();
  // raw is taken before the move so the queue can still be reached; once moved, the lambda holds
  // the only reference to the owner.
  raw->queue.async([owner = std::move(owner), done]() mutable {
    owner.reset();  // the queue is destroyed on its own thread here
    done->set_value();
  });
  // Waits on the promise rather than on the queue, which the work has already destroyed.
  finished.wait();
}

}  // namespace
}  // namespace tz

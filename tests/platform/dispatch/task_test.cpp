/*
 * Tests runTask and runTaskOn. Work runs off the test thread with a CancellationToken, and its
 * outcome, wrapped in TaskResult, is later delivered on MainQueue. The fixture's
 * MainQueueTestScope lets the test drain that queue by hand with runUntilIdle. Task::wait waits
 * only for the work, so delivery still needs the main queue to run. Thrown errors, including
 * CancellationError, become failed results. cancel reaches blocked work through callbacks
 * registered with onCancel, which run once, stop after their registration is dropped, and run at
 * once if registered after cancelling.
 */
#include "dispatch/task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

#include "dispatch/serial_queue.h"

namespace tz {
namespace {

class TaskTest : public ::testing::Test {
 protected:
  // Members initialize in declaration order, so the scope exists before MainQueue::shared() is
  // bound below.
  MainQueueTestScope scope;
  MainQueue& queue = MainQueue::shared();
};

TEST_F(TaskTest, ResultArrivesOnTheMainQueueAfterTheWork) {
  std::thread::id workThread;
  std::optional<int> delivered;
  bool deliveredOnMain = false;
  Task task = runTask(
      [&](const CancellationToken&) {
        workThread = std::this_thread::get_id();
        return 6 * 7;
      },
      [&](TaskResult<int> result) {
        delivered = result.value();
        deliveredOnMain = queue.isCurrent();
      });
  task.wait();
  EXPECT_NE(workThread, std::this_thread::get_id());
  // After wait the work has finished, but the result callback is still waiting on the main queue.
  EXPECT_FALSE(delivered.has_value());  // not before the main queue runs
  queue.runUntilIdle();
  EXPECT_EQ(delivered, 42);
  EXPECT_TRUE(deliveredOnMain);
}

TEST_F(TaskTest, ThrownErrorsArriveAsFailures) {
  struct Case {
    std::function<void()> fail;
    std::string description;
    bool cancellation;
  };
  const Case cases[] = {
      {[] { throw Error::described("Test", 3, "Broken pipe"); }, "Broken pipe", false},
      {[] { throw std::runtime_error("plain"); }, "plain", false},
      {[] { throw CancellationError(); }, "The operation was cancelled.", true},
  };
  // The description comes from Error's text, from what() of a runtime_error, or from a fixed text
  // for a cancellation.
  for (const auto& c : cases) {
    std::optional<TaskResult<void>> got;
    runTask([&](const CancellationToken&) { c.fail(); },
            [&](TaskResult<void> result) { got = std::move(result); })
        .wait();
    queue.runUntilIdle();
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(got->hasValue());
    EXPECT_EQ(got->errorDescription(), c.description);
    EXPECT_EQ(got->isCancellation(), c.cancellation);
    // value() on a failed result throws in every case.
    EXPECT_ANY_THROW(got->value());
  }
}

// Cancelling wakes the work at once through its registered callback, as an
// HTTP transfer is aborted; the work ends with a cancellation.
TEST_F(TaskTest, CancelReachesBlockedWorkThroughOnCancel) {
  std::promise<void> started;
  std::optional<TaskResult<std::string>> got;
  Task task = runTask(
      [&](const CancellationToken& token) -> std::string {
        std::promise<void> aborted;
        // registration must outlive the wait: dropping it unregisters the callback, as the token
        // test below shows, and the work would then block forever.
        auto registration = token.onCancel([&] { aborted.set_value(); });
        started.set_value();
        aborted.get_future().wait();  // a transfer that only ends when aborted
        token.throwIfCancelled();
        return "unreachable";
      },
      [&](TaskResult<std::string> result) { got = std::move(result); });
  started.get_future().wait();
  EXPECT_FALSE(task.isCancelled());
  // cancel runs the registered callback, which fulfils aborted and wakes the work;
  // throwIfCancelled then turns the wake-up into a cancellation result.
  task.cancel();
  EXPECT_TRUE(task.isCancelled());
  task.wait();
  queue.runUntilIdle();
  ASSERT_TRUE(got.has_value());
  EXPECT_TRUE(got->isCancellation());
}

TEST(CancellationTokenTest, CallbacksRunOnceAndNotAfterUnregistering) {
  // A default Task is used here only for its token; no work runs.
  Task task;
  CancellationToken token = task.token();
  int kept = 0, dropped = 0;
  auto registration = token.onCancel([&] { ++kept; });
  {
    // temporary is destroyed at the closing brace, which unregisters its callback before cancel.
    auto temporary = token.onCancel([&] { ++dropped; });
  }
  task.cancel();
  // A second cancel does not run the callbacks again, so kept stays at 1.
  task.cancel();
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(dropped, 0);
  int late = 0;
  auto lateRegistration = token.onCancel([&] { ++late; });  // already cancelled: runs at once
  EXPECT_EQ(late, 1);
  EXPECT_THROW(token.throwIfCancelled(), CancellationError);
}

TEST(CancellationTokenTest, DefaultTokenIsNeverCancelled) {
  // A token not taken from a Task has nothing that can cancel it; registering still works but
  // never calls back.
  CancellationToken token;
  int calls = 0;
  auto registration = token.onCancel([&] { ++calls; });
  EXPECT_FALSE(token.isCancelled());
  EXPECT_NO_THROW(token.throwIfCancelled());
  EXPECT_EQ(calls, 0);
}

TEST_F(TaskTest, WorkOnASerialQueueKeepsItsOrder) {
  SerialQueue actor("test.actor");
  std::vector<int> order;
  std::vector<int> delivered;
  std::vector<Task> tasks;
  for (int i = 0; i < 5; ++i) {
    // On the serial queue actor the work runs in posting order 0 to 4, and the results reach the
    // main queue in that same order.
    tasks.push_back(runTaskOn(
        actor,
        [&, i](const CancellationToken&) {
          order.push_back(i);
          return i;
        },
        [&](TaskResult<int> result) { delivered.push_back(result.value()); }));
  }
  for (auto& task : tasks) task.wait();
  queue.runUntilIdle();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(delivered, order);
}

}  // namespace
}  // namespace tz

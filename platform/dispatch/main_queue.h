#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace tz {

// A handle to one piece of work scheduled with MainQueue::asyncAfter. Copies
// share the same work; cancel() before it runs drops it, later it does nothing.
class ScheduledWork {
 public:
  ScheduledWork() = default;

  // Also releases the work (and what it captured) at once.
  void cancel() const;
  bool isCancelled() const;
  // True once the work has started running.
  bool hasRun() const;
  bool isValid() const { return state_ != nullptr; }

 private:
  friend class MainQueue;
  struct State;
  explicit ScheduledWork(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// The queue of the main thread. Every piece of interface work runs here.
//
// It keeps one list of work ordered by due time, first in first out among
// equal times. It runs on one of two clocks:
// - the virtual clock (tests): time stands still until advance() moves it;
//   runUntilIdle() runs all work due now, also work posted while draining;
// - the real clock (the app): a monotonic clock; run()/runFor() block and run
//   work as it falls due, or an outside event loop drives the queue with
//   nextDueTime(), drainDue() and the wake-up handler.
// Work may be posted from any thread; it runs on the thread driving the queue.
class MainQueue {
 public:
  using Work = std::function<void()>;
  enum class ClockKind { virtualClock, realClock };

  // The process-wide queue. Under the test harness (runsUnderTestHarness) it
  // starts on the virtual clock, otherwise on the real clock.
  static MainQueue& shared();

  MainQueue(const MainQueue&) = delete;
  MainQueue& operator=(const MainQueue&) = delete;
  ~MainQueue();

  // Runs `work` on the main queue after all work posted before it.
  void async(Work work);
  // Runs `work` once `seconds` have passed on the queue's clock (at once when
  // not positive, but never inside this call).
  ScheduledWork asyncAfter(double seconds, Work work);

  // True on the thread that drives the queue: the thread that created or
  // reset it, or the one that last ran it.
  bool isCurrent() const;

  // Seconds on the queue's clock (the virtual clock starts at 0).
  double now() const;
  ClockKind clockKind() const;

  // Runs everything due now, including work posted meanwhile; returns how
  // many items ran.
  std::size_t runUntilIdle();
  // Virtual clock only: moves time forward by `seconds`, running each item at
  // its due time in due order, and everything due at the end.
  void advance(double seconds);

  // Blocks and runs work as it falls due until stop(). On the virtual clock it
  // jumps to each next due time and returns when nothing is left.
  void run();
  // Like run(), but returns after `seconds` on the queue's clock at the latest.
  void runFor(double seconds);
  // Makes run()/runFor() return; may be called from any thread.
  void stop();

  // For an outside event loop: the clock time of the earliest pending work.
  std::optional<double> nextDueTime() const;
  // Runs the work due now (not work posted while it runs); returns the count.
  std::size_t drainDue();
  // Called (on the posting thread, outside any lock) after work is posted, so
  // an outside event loop can wake up and look at nextDueTime() again.
  void setWakeUpHandler(std::function<void()> handler);

  std::size_t pendingCount() const;

  // Drops every pending item (their handles report cancelled), sets the
  // virtual clock to 0, removes the wake-up handler and makes the calling
  // thread the driving thread. For tests.
  static void resetForTesting();
  // Switches the shared queue to the real clock (the app calls this at start).
  // It goes on from the virtual time moved on by `heldFor` seconds: time that
  // passed while the clock was held still and should still count.
  void useRealClock(double heldFor = 0);
  // Switches to the virtual clock, which goes on from the time now and moves
  // only with advance() and run(); pending work keeps its due times.
  void useVirtualClock();

 private:
  using Item = std::shared_ptr<ScheduledWork::State>;
  using Key = std::pair<double, std::uint64_t>;

  MainQueue();
  ScheduledWork post(double dueTime, Work work);
  double nowLocked() const;
  // The work of the first live item due by `until`, taken out of the queue.
  Work takeDue(double until, std::uint64_t maxSequence);
  void claimThread();
  void runLoop(std::optional<double> deadline);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::map<Key, Item> items_;
  std::uint64_t nextSequence_ = 0;
  ClockKind clock_ = ClockKind::realClock;
  double virtualNow_ = 0;
  std::chrono::steady_clock::time_point origin_;
  std::thread::id driver_;
  bool stopRequested_ = false;
  std::shared_ptr<std::function<void()>> wakeUpHandler_;
};

// Resets the shared main queue on construction and on destruction, so every
// test starts and ends with an empty queue on the virtual clock.
class MainQueueTestScope {
 public:
  MainQueueTestScope() { MainQueue::resetForTesting(); }
  ~MainQueueTestScope() { MainQueue::resetForTesting(); }
  MainQueueTestScope(const MainQueueTestScope&) = delete;
  MainQueueTestScope& operator=(const MainQueueTestScope&) = delete;
};

}  // namespace tz

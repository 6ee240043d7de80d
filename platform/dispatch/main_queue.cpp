/*
 * Implements the main queue as a map of shared work states, ordered by due time and then by
 * posting sequence, under one mutex. Posting stores a state, wakes the waiter and calls the
 * outside handler. Each run method repeatedly takes the earliest due live item under the lock and
 * calls its work outside it. A ScheduledWork handle shares the state, and cancel() and take()
 * decide under the state's own mutex which of them gets the work.
 */
#include "dispatch/main_queue.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "foundation/test_mode.h"

namespace tz {

struct ScheduledWork::State {
  std::atomic<bool> cancelled{false};
  std::atomic<bool> started{false};
  std::mutex mutex;
  MainQueue::Work work;  // empty once taken to run or cancelled

  // The work, unless cancelled; marks it started.
  MainQueue::Work take() {
    std::lock_guard lock(mutex);
    // Both flags change only under this mutex, so once take() hands out the work, a later cancel()
    // sees started and leaves it alone.
    if (cancelled) return nullptr;
    started = true;
    return std::move(work);
  }
};

void ScheduledWork::cancel() const {
  if (!state_) return;
  MainQueue::Work released;
  {
    std::lock_guard lock(state_->mutex);
    // The work has already left the state, so isCancelled() stays false and nothing is released.
    if (state_->started) return;
    state_->cancelled = true;
    released = std::move(state_->work);
  }
  // `released` is destroyed here, outside the lock.
}

bool ScheduledWork::isCancelled() const { return state_ && state_->cancelled; }

bool ScheduledWork::hasRun() const { return state_ && state_->started; }

MainQueue& MainQueue::shared() {
  // Never destroyed: work may still be posted while static objects go away.
  static MainQueue& queue = *new MainQueue();
  return queue;
}

MainQueue::MainQueue()
    : clock_(runsUnderTestHarness() ? ClockKind::virtualClock : ClockKind::realClock),
      origin_(std::chrono::steady_clock::now()),
      driver_(std::this_thread::get_id()) {}

MainQueue::~MainQueue() = default;

double MainQueue::nowLocked() const {
  if (clock_ == ClockKind::virtualClock) return virtualNow_;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin_).count();
}

double MainQueue::now() const {
  std::lock_guard lock(mutex_);
  return nowLocked();
}

MainQueue::ClockKind MainQueue::clockKind() const {
  std::lock_guard lock(mutex_);
  return clock_;
}

bool MainQueue::isCurrent() const {
  std::lock_guard lock(mutex_);
  return driver_ == std::this_thread::get_id();
}

ScheduledWork MainQueue::post(double delay, Work work) {
  auto state = std::make_shared<ScheduledWork::State>();
  state->work = std::move(work);
  std::shared_ptr<std::function<void()>> handler;
  {
    std::lock_guard lock(mutex_);
    // A negative delay counts as zero. The sequence number keeps equal due times first in first
    // out: two posts due at 5.0 get keys (5.0, 7) and (5.0, 8) and run in that order.
    const double due = nowLocked() + std::max(0.0, delay);
    items_.emplace(Key{due, nextSequence_++}, state);
    // The handler is copied under the lock and called after it. A concurrent setWakeUpHandler()
    // cannot free it during the call, and the handler may post again.
    handler = wakeUpHandler_;
  }
  wake_.notify_all();
  if (handler && *handler) (*handler)();
  return ScheduledWork(std::move(state));
}

void MainQueue::async(Work work) { post(0, std::move(work)); }

ScheduledWork MainQueue::asyncAfter(double seconds, Work work) {
  return post(seconds, std::move(work));
}

MainQueue::Work MainQueue::takeDue(double until, std::uint64_t maxSequence) {
  for (;;) {
    Item item;
    {
      std::lock_guard lock(mutex_);
      auto first = items_.begin();
      while (first != items_.end() && first->second->cancelled) first = items_.erase(first);
      if (first == items_.end()) return nullptr;
      // Only the front live item is examined. When it is due after `until` or was posted after
      // `maxSequence`, nothing is taken.
      if (first->first.first > until || first->first.second > maxSequence) return nullptr;
      item = std::move(first->second);
      items_.erase(first);
    }
    // take() runs outside the queue lock. If a cancel() slips in between, take() returns nothing
    // and the loop tries the next item.
    if (Work work = item->take()) return work;  // else cancelled meanwhile
  }
}

void MainQueue::claimThread() {
  std::lock_guard lock(mutex_);
  driver_ = std::this_thread::get_id();
}

std::size_t MainQueue::runUntilIdle() {
  claimThread();
  std::size_t count = 0;
  // now() is read again on each pass, so work posted by running work, which is due now, also runs
  // before this returns.
  while (Work work = takeDue(now(), UINT64_MAX)) {
    work();
    ++count;
  }
  return count;
}

std::size_t MainQueue::drainDue() {
  claimThread();
  double until;
  std::uint64_t lastSequence;
  {
    std::lock_guard lock(mutex_);
    until = nowLocked();
    // A zero counter means nothing was ever posted. Otherwise the last issued sequence bounds the
    // drain, so work posted by drained work waits for the next call.
    if (nextSequence_ == 0) return 0;
    lastSequence = nextSequence_ - 1;
  }
  std::size_t count = 0;
  while (Work work = takeDue(until, lastSequence)) {
    work();
    ++count;
  }
  return count;
}

std::optional<double> MainQueue::nextDueTime() const {
  std::lock_guard lock(mutex_);
  for (const auto& [key, item] : items_) {
    if (!item->cancelled) return key.first;
  }
  return std::nullopt;
}

std::size_t MainQueue::pendingCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(std::count_if(
      items_.begin(), items_.end(), [](const auto& entry) { return !entry.second->cancelled; }));
}

void MainQueue::advance(double seconds) {
  double target;
  {
    std::lock_guard lock(mutex_);
    if (clock_ != ClockKind::virtualClock) {
      throw std::logic_error("MainQueue::advance needs the virtual clock");
    }
    // Example: time 0, items due at 2 and 5, and advance(4). The loop runs what is due, jumps to 2
    // and runs that item, and stops because 5 exceeds 4. Time is then set to 4; the item at 5
    // stays pending.
    target = virtualNow_ + std::max(0.0, seconds);
  }
  for (;;) {
    runUntilIdle();
    auto next = nextDueTime();
    if (!next || *next > target) break;
    std::lock_guard lock(mutex_);
    virtualNow_ = std::max(virtualNow_, *next);
  }
  {
    std::lock_guard lock(mutex_);
    virtualNow_ = std::max(virtualNow_, target);
  }
  runUntilIdle();
}

void MainQueue::run() { runLoop(std::nullopt); }

void MainQueue::runFor(double seconds) { runLoop(now() + std::max(0.0, seconds)); }

void MainQueue::stop() {
  {
    std::lock_guard lock(mutex_);
    stopRequested_ = true;
  }
  wake_.notify_all();
}

void MainQueue::runLoop(std::optional<double> deadline) {
  claimThread();
  {
    std::lock_guard lock(mutex_);
    stopRequested_ = false;
  }
  auto stopped = [this] {
    std::lock_guard lock(mutex_);
    return stopRequested_;
  };
  for (;;) {
    // The stop flag is checked between items, so stop() takes effect once the current item
    // returns.
    while (!stopped()) {
      Work work = takeDue(now(), UINT64_MAX);
      if (!work) break;
      work();
    }
    std::unique_lock lock(mutex_);
    if (stopRequested_) break;
    const double current = nowLocked();
    if (deadline && current >= *deadline) break;
    std::optional<double> next;
    for (const auto& [key, item] : items_) {
      if (!item->cancelled) {
        next = key.first;
        break;
      }
    }
    // Nothing waits on the virtual clock. Time jumps to the next due time, capped by the deadline,
    // and the loop goes round. With nothing pending it moves time to the deadline, if there is
    // one, and returns.
    if (clock_ == ClockKind::virtualClock) {
      if (!next) {
        if (deadline) virtualNow_ = std::max(virtualNow_, *deadline);
        break;
      }
      virtualNow_ = std::max(virtualNow_, deadline ? std::min(*next, *deadline) : *next);
      continue;
    }
    std::optional<double> wakeAt = next;
    if (deadline) wakeAt = wakeAt ? std::min(*wakeAt, *deadline) : *deadline;
    if (wakeAt) {
      if (*wakeAt <= current) continue;
      // The clock value is turned back into a steady_clock time point from origin_. notify_all()
      // in post() and stop() ends the wait early.
      const auto when = origin_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(*wakeAt));
      wake_.wait_until(lock, when);
    } else {
      wake_.wait(lock);
    }
  }
  std::lock_guard lock(mutex_);
  stopRequested_ = false;
}

void MainQueue::setWakeUpHandler(std::function<void()> handler) {
  std::lock_guard lock(mutex_);
  wakeUpHandler_ = handler ? std::make_shared<std::function<void()>>(std::move(handler)) : nullptr;
}

void MainQueue::resetForTesting() {
  MainQueue& queue = shared();
  std::map<Key, Item> dropped;
  {
    std::lock_guard lock(queue.mutex_);
    dropped.swap(queue.items_);
    queue.clock_ = ClockKind::virtualClock;
    queue.virtualNow_ = 0;
    queue.driver_ = std::this_thread::get_id();
    queue.stopRequested_ = false;
    queue.wakeUpHandler_.reset();
  }
  // Dropped work counts as cancelled for its handles. Released outside the
  // lock: a closure's destructor may post again.
  for (const auto& [key, item] : dropped) ScheduledWork(item).cancel();
}

void MainQueue::useRealClock(double heldFor) {
  std::lock_guard lock(mutex_);
  if (clock_ == ClockKind::realClock) return;
  // Keep the clock monotonic: real time continues from the virtual time.
  const double from = virtualNow_ + (heldFor > 0 && std::isfinite(heldFor) ? heldFor : 0);
  // Example: virtual time 10 and heldFor 3. origin_ is set 13 seconds before the real now, so
  // now() continues from 13. A non-positive or non-finite heldFor counts as 0.
  origin_ = std::chrono::steady_clock::now() -
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(from));
  clock_ = ClockKind::realClock;
}

void MainQueue::useVirtualClock() {
  std::lock_guard lock(mutex_);
  if (clock_ == ClockKind::virtualClock) return;
  virtualNow_ = nowLocked();
  clock_ = ClockKind::virtualClock;
}

}  // namespace tz

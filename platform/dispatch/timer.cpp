/*
 * Drives a timer through the main queue: each firing is a delayed call to fired, posted by
 * scheduleAt, and a repeating timer posts the next one from its previous fire time. The posted
 * work holds a shared_ptr to the timer, keeping it alive; invalidate clears valid_ and cancels
 * that work, and each step rechecks valid_ under the mutex.
 */
#include "dispatch/timer.h"

#include <algorithm>
#include <cmath>

namespace tz {

Timer::Timer(double interval, bool repeats, Action action)
    : interval_(repeats ? std::max(interval, kMinimumRepeatInterval) : std::max(interval, 0.0)),
      repeats_(repeats),
      action_(std::move(action)) {}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Action action) {
  auto timer = unscheduled(interval, repeats, std::move(action));
  timer->schedule();
  return timer;
}

std::shared_ptr<Timer> Timer::unscheduled(double interval, bool repeats, Action action) {
  return std::shared_ptr<Timer>(new Timer(interval, repeats, std::move(action)));
}

void Timer::schedule() {
  {
    std::lock_guard lock(mutex_);
    if (scheduled_ || !valid_) return;
    scheduled_ = true;
  }
  scheduleAt(MainQueue::shared().now() + interval_);
}

bool Timer::isScheduled() const {
  std::lock_guard lock(mutex_);
  return scheduled_;
}

void Timer::scheduleAt(double fireTime) {
  auto& queue = MainQueue::shared();
  const double delay = fireTime - queue.now();
  // The pending work holds the timer: the queue keeps it alive.
  ScheduledWork work = queue.asyncAfter(delay, [self = shared_from_this()] { self->fired(); });
  std::lock_guard lock(mutex_);
  fireTime_ = fireTime;
  pending_ = work;
  // invalidate may have run between posting the work and recording it, cancelling only the old
  // pending_; cancelling here stops the new one.
  if (!valid_) pending_.cancel();
}

void Timer::fired() {
  Action action;
  {
    std::lock_guard lock(mutex_);
    if (!valid_) return;
    if (!repeats_) valid_ = false;
    action = action_;
  }
  if (action) action(*this);
  if (!repeats_) {
    std::lock_guard lock(mutex_);
    action_ = nullptr;  // drop what the action holds
    return;
  }
  double next;
  {
    std::lock_guard lock(mutex_);
    if (!valid_) return;
    const double now = MainQueue::shared().now();
    next = fireTime_ + interval_;
    if (next <= now) {  // skip the firings that were missed
      // Example: fireTime_ 10, interval_ 2, now 15.5: next 12 is past, floor(5.5 / 2) + 1 = 3, so
      // next is 16, skipping 12 and 14.
      next = fireTime_ + interval_ * (std::floor((now - fireTime_) / interval_) + 1);
    }
  }
  scheduleAt(next);
}

void Timer::invalidate() {
  ScheduledWork pending;
  Action released;
  {
    std::lock_guard lock(mutex_);
    valid_ = false;
    pending = pending_;
    // The action is moved into a local, so whatever it holds is destroyed after the mutex is
    // released.
    released = std::move(action_);
    action_ = nullptr;
  }
  pending.cancel();
}

bool Timer::isValid() const {
  std::lock_guard lock(mutex_);
  return valid_;
}

double Timer::fireTime() const {
  std::lock_guard lock(mutex_);
  return fireTime_;
}

}  // namespace tz

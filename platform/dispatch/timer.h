#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "dispatch/main_queue.h"

namespace tz {

// A one-shot or repeating timer on the main queue. The queue keeps a
// scheduled timer alive until it is invalidated (a one-shot timer after it
// fires), so the returned pointer need not be kept. A repeating timer fires at
// start + n * interval; firings missed while the queue was busy are skipped.
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  using Action = std::function<void(Timer&)>;

  // Shortest interval of a repeating timer, so it can never spin the queue.
  static constexpr double kMinimumRepeatInterval = 0.0001;

  static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Action action);
  // A timer that waits until schedule() is called.
  static std::shared_ptr<Timer> unscheduled(double interval, bool repeats, Action action);

  // Starts a waiting timer: it first fires one interval from now. A timer
  // already scheduled or invalidated is left as it is.
  void schedule();
  bool isScheduled() const;

  // Stops the timer for good; safe from inside its own action.
  void invalidate();
  bool isValid() const;
  bool repeats() const { return repeats_; }
  double interval() const { return interval_; }
  // The main-queue clock time of the next firing, while valid.
  double fireTime() const;

  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

 private:
  Timer(double interval, bool repeats, Action action);
  void scheduleAt(double fireTime);
  void fired();

  mutable std::mutex mutex_;
  const double interval_;
  const bool repeats_;
  Action action_;
  bool valid_ = true;
  bool scheduled_ = false;
  double fireTime_ = 0;
  ScheduledWork pending_;
};

}  // namespace tz

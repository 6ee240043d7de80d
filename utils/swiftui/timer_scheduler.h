#pragma once

#include <memory>

#include "dispatch/timer.h"

namespace tz {

// The modes a run loop runs in.
enum class RunLoopMode { defaultMode, common, tracking };

// Something a timer can be added to, for a run-loop mode.
class TimerScheduler {
 public:
  virtual ~TimerScheduler() = default;
  virtual void add(const std::shared_ptr<Timer>& timer, RunLoopMode mode) = 0;
};

// The main thread's run loop. It is the main queue, which runs in every
// mode, so a timer added for any mode fires on it.
class RunLoop : public TimerScheduler {
 public:
  static RunLoop& main();

  // Schedules a waiting timer; one already scheduled or invalidated stays as it is.
  void add(const std::shared_ptr<Timer>& timer, RunLoopMode mode) override;

 private:
  RunLoop() = default;
};

}  // namespace tz

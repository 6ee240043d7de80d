/*
 * Provides the single main run loop, which schedules each timer added to it whatever the mode.
 */
#include "utils/swiftui/timer_scheduler.h"

namespace tz {

RunLoop& RunLoop::main() {
  static RunLoop loop;
  return loop;
}

void RunLoop::add(const std::shared_ptr<Timer>& timer, RunLoopMode mode) {
  (void)mode;
  if (timer) timer->schedule();
}

}  // namespace tz

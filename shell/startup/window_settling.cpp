/*
 * Steps the main queue's virtual clock until pending work and animations go quiet, bounded by
 * WindowSettling::kLongest.
 */
#include "shell/startup/window_settling.h"

#include <algorithm>

#include "dispatch/main_queue.h"
#include "uikit/animation.h"

namespace tz {

void settleWindow(UIWindow& window, const std::function<void()>& waitForWork) {
  MainQueue& queue = MainQueue::shared();
  const double end = queue.now() + WindowSettling::kLongest;
  for (;;) {
    if (waitForWork) waitForWork();
    queue.runUntilIdle();
    window.layoutIfNeeded();
    const double now = queue.now();
    const auto next = queue.nextDueTime();
    double step = 0;
    // When work is due within kSoon, the clock jumps straight to it; max keeps an already overdue
    // time from giving a negative step.
    if (next && *next <= now + WindowSettling::kSoon) {
      step = std::max(0.0, *next - now);
    } else if (animation::runningCount() > 0) {
      // A view animation ends with work due later; go there frame by frame.
      step = next ? std::min(*next - now, WindowSettling::kFrame) : WindowSettling::kFrame;
    } else {
      return;
    }
    // A step that would cross the deadline ends settling without advancing the clock.
    if (now + step > end) return;
    queue.advance(step);
  }
}

}  // namespace tz

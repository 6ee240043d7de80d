#pragma once

#include <functional>

#include "dispatch/main_queue.h"

namespace tz {

// Runs `work` on `queue` once `seconds` have passed on the queue's clock.
inline ScheduledWork asyncAfterSeconds(MainQueue& queue, double seconds,
                                       std::function<void()> work) {
  return queue.asyncAfter(seconds, std::move(work));
}

// The same on the main queue.
inline ScheduledWork mainAsyncAfterSeconds(double seconds, std::function<void()> work) {
  return MainQueue::shared().asyncAfter(seconds, std::move(work));
}

}  // namespace tz

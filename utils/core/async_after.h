#pragma once

#include <functional>
#include <memory>

#include "dispatch/main_queue.h"
#include "dispatch/serial_queue.h"

namespace tz {

// Runs `work` on `queue` once `seconds` have passed on the queue's clock.
inline ScheduledWork asyncAfterSeconds(MainQueue& queue, double seconds,
                                       std::function<void()> work) {
  return queue.asyncAfter(seconds, std::move(work));
}

// Hands `work` to the serial queue once `seconds` have passed on the main
// queue's clock; dropped when the serial queue is gone by then.
inline ScheduledWork asyncAfterSeconds(const std::shared_ptr<SerialQueue>& queue, double seconds,
                                       std::function<void()> work) {
  std::weak_ptr<SerialQueue> target = queue;
  return MainQueue::shared().asyncAfter(seconds, [target, work = std::move(work)] {
    if (auto alive = target.lock()) alive->async(work);
  });
}

// The same on the main queue.
inline ScheduledWork mainAsyncAfterSeconds(double seconds, std::function<void()> work) {
  return MainQueue::shared().asyncAfter(seconds, std::move(work));
}

}  // namespace tz

#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "dispatch/main_queue.h"

namespace tz::testing {

// Drains the main queue until `done` holds, waking whenever a worker posts to
// it (no sleeping). False when `limit` passes first.
inline bool drainMainQueueUntil(const std::function<bool()>& done,
                                std::chrono::seconds limit = std::chrono::seconds(30)) {
  struct Signal {
    std::mutex mutex;
    std::condition_variable posted;
    bool pending = false;
  };
  auto signal = std::make_shared<Signal>();
  MainQueue& queue = MainQueue::shared();
  queue.setWakeUpHandler([signal] {
    std::lock_guard lock(signal->mutex);
    signal->pending = true;
    signal->posted.notify_all();
  });
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool reached = false;
  while (true) {
    queue.runUntilIdle();
    if (done()) {
      reached = true;
      break;
    }
    std::unique_lock lock(signal->mutex);
    if (!signal->posted.wait_until(lock, deadline, [&] { return signal->pending; })) break;
    signal->pending = false;
  }
  queue.setWakeUpHandler(nullptr);
  return reached;
}

}  // namespace tz::testing

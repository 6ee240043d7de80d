#pragma once

// Lets a benchmark's window run on the real clock for a while: scrolls and
// animations started by the last change finish.
#include <QCoreApplication>
#include <chrono>
#include <thread>

#include "dispatch/main_queue.h"
#include "render/window_host.h"

namespace tz::testing {

inline void settle(WindowHost& host, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    MainQueue::shared().runUntilIdle();
    host.drawPendingFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace tz::testing

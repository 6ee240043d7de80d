#pragma once

#include <functional>

#include "uikit/window.h"

namespace tz {

// How a window is brought to rest before its picture is taken.
struct WindowSettling {
  // Work due within this much time still belongs to the change that is
  // settling (animation frames, short delays); work due later does not
  // (polls, reminders).
  static constexpr double kSoon = 0.05;
  // One frame of a view animation.
  static constexpr double kFrame = 1.0 / 60;
  // The longest time settling moves on, for screens that never rest.
  static constexpr double kLongest = 2;
};

// Brings the window's screens to rest on the main queue's virtual clock:
// lets `waitForWork` block until the background work the screens wait for
// (file reads) has answered, runs what is due, lays the window out, and
// moves time on to the next work while it is due soon or a view animation
// runs, until neither holds or kLongest has passed. Needs the virtual clock.
void settleWindow(UIWindow& window, const std::function<void()>& waitForWork = {});

}  // namespace tz

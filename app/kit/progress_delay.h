#pragma once

#include <functional>

#include "combine/observable_object.h"
#include "dispatch/main_queue.h"

namespace tz {

// Whether a wait has lasted long enough to show a progress indicator: from
// begin() the indicator is due after kDelay seconds on the main queue's
// clock; end() hides it (or keeps it from showing), so a short wait never
// flashes one. Announces its changes. Main queue only.
class ProgressDelay : public ObservableObject {
 public:
  static constexpr double kDelay = 0.3;

  ProgressDelay() = default;
  ProgressDelay(const ProgressDelay&) = delete;
  ProgressDelay& operator=(const ProgressDelay&) = delete;
  ~ProgressDelay() override;

  // Starts the wait; a wait already running keeps its start.
  void begin();
  // The wait is over.
  void end();

  // Told after each change of isVisible(), for views that are not observers.
  std::function<void(bool visible)> onVisibleChanged;

  bool isWaiting() const { return waiting_; }
  bool isVisible() const { return visible_; }

 private:
  bool waiting_ = false;
  bool visible_ = false;
  ScheduledWork due_;
};

}  // namespace tz

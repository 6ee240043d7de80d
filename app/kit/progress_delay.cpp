/*
 * Keeps the delayed indicator. begin() schedules a main-queue check kDelay seconds out, and end()
 * cancels that check and hides anything already shown.
 */
#include "app/kit/progress_delay.h"

namespace tz {

ProgressDelay::~ProgressDelay() { due_.cancel(); }

void ProgressDelay::begin() {
  if (waiting_) return;
  waiting_ = true;
  // The work holds no reference: the destructor cancels it.
  due_ = MainQueue::shared().asyncAfter(kDelay, [this] {
    // If end() ran first or the indicator is already up, nothing changes. For example, begin at 0
    // and end at 0.2 seconds never shows it.
    if (!waiting_ || visible_) return;
    objectWillChange().send();
    visible_ = true;
    if (onVisibleChanged) onVisibleChanged(true);
  });
}

void ProgressDelay::end() {
  due_.cancel();
  waiting_ = false;
  if (!visible_) return;
  objectWillChange().send();
  visible_ = false;
  if (onVisibleChanged) onVisibleChanged(false);
}

}  // namespace tz

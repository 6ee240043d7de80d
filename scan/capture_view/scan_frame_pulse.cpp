/*
 * Drives the scan frame's pulse from a repeating timer, 15 ticks a second. start records the start
 * time, and each tick recomputes the scale from the time elapsed since then. A tick whose scale
 * equals the last one sends no change.
 */
#include "scan/capture_view/scan_frame_pulse.h"

#include "dispatch/main_queue.h"
#include "dispatch/weak_guard.h"
#include "swiftui/types.h"

namespace tz {

double ScanFramePulse::scaleAt(double elapsed, double largest) {
  const ui::Animation curve = ui::Animation::easeInOut(kHalfPeriod).repeatForever(true);
  // The curve's progress p gives 1 + (largest − 1)·p, so with largest 1.075 a progress of 0.5
  // yields 1.0375.
  return 1 + (largest - 1) * curve.progressAt(elapsed);
}

ScanFramePulse::~ScanFramePulse() { stop(); }

void ScanFramePulse::start(double largest) {
  if (timer_) return;
  largest_ = largest;
  startTime_ = MainQueue::shared().now();
  timer_ = Timer::scheduled(1 / kStepsPerSecond, true,
                            guardWeak(*this, [](ScanFramePulse& self, Timer&) { self.step(); }));
}

void ScanFramePulse::stop() {
  if (!timer_) return;
  timer_->invalidate();
  timer_ = nullptr;
}

void ScanFramePulse::step() {
  const double scale = scaleAt(MainQueue::shared().now() - startTime_, largest_);
  if (scale == scale_) return;
  objectWillChange().send();
  scale_ = scale;
}

}  // namespace tz

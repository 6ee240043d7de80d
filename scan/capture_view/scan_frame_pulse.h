#pragma once

#include <memory>

#include "combine/observable_object.h"
#include "dispatch/timer.h"

namespace tz {

// The scan frame's pulse: its scale eases from 1 to `largest` over two
// seconds and back, for ever while it runs. It moves in steps a few times a
// second, not at every frame of the display: the frame's edges travel a few
// points a second, so finer steps would only redraw the frame for changes too
// small to see. Announces each step before it happens. Main queue only.
class ScanFramePulse : public ObservableObject,
                       public std::enable_shared_from_this<ScanFramePulse> {
 public:
  static constexpr double kHalfPeriod = 2;
  static constexpr double kStepsPerSecond = 15;

  // The scale `elapsed` seconds after the pulse started.
  static double scaleAt(double elapsed, double largest);

  ~ScanFramePulse() override;

  double scale() const { return scale_; }
  bool isRunning() const { return timer_ != nullptr; }
  // Starts from scale 1; a running pulse goes on as it is.
  void start(double largest);
  // Stops at the scale reached.
  void stop();

 private:
  void step();

  std::shared_ptr<Timer> timer_;
  double startTime_ = 0;
  double largest_ = 1;
  double scale_ = 1;
};

}  // namespace tz

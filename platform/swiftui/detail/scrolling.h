#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dispatch/main_queue.h"
#include "graphics/geometry.h"
#include "swiftui/types.h"
#include "uikit/scroll_indicator_metrics.h"

namespace tz::ui::detail {

class GraphCore;

// What a scroll view keeps between updates: where it is scrolled to, a
// scrollTo() still to carry out, and the motion after a flick.
struct ScrollState {
  Point offset;
  // The largest offset along the axis at the last layout.
  double maxOffset = 0;
  Axis axis = Axis::vertical;

  // scrollTo() waiting for the next layout (the row may not be built yet).
  std::optional<std::string> targetId;
  std::optional<UnitPoint> targetAnchor;

  // When the offset last changed, for the indicator.
  double lastScrolled = -std::numeric_limits<double>::infinity();
  bool tracking = false;      // a finger holds the content
  std::uint64_t scrolls = 0;  // moves by scrollTo so far (not layout's own shifts)
  double velocity = 0;        // points per second along the axis, while decelerating
  ScheduledWork motion;
  ScheduledWork hideIndicator;

  // The fraction of the speed kept each millisecond after a flick.
  static constexpr double kDecelerationRate = 0.998;
  static constexpr double kMinimumFlickSpeed = 50;

  double along() const { return axis == Axis::vertical ? offset.y : offset.x; }
  // Sets the offset along the axis (clamped); true when it moved.
  bool scrollTo(double value);
  bool decelerating() const {
    return motion.isValid() && !motion.isCancelled() && !motion.hasRun();
  }
  bool showsIndicator(double now) const {
    return tracking || decelerating() || now - lastScrolled < ScrollIndicatorMetrics::linger;
  }
  void stop() {
    motion.cancel();
    velocity = 0;
  }
};

// Scrolls `state` (of the scroll view `identity`) by `delta` along its axis
// and lays it out again on the next turn; the indicator shows a while.
bool scrollBy(GraphCore& graph, std::uint64_t identity, const std::shared_ptr<ScrollState>& state,
              double delta);
// Starts the motion after a flick at `velocity` points per second: it slows
// down on the main queue's clock and stops at the ends.
void decelerate(GraphCore& graph, std::uint64_t identity, const std::shared_ptr<ScrollState>& state,
                double velocity);

}  // namespace tz::ui::detail

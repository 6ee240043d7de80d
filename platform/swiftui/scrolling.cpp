/*
 * Moves a scroll view's offset along its axis, shows its indicator for a while after each move,
 * and runs a flick's slowdown as a chain of frame steps on the main queue. scrollBy clamps the
 * offset through ScrollState::scrollTo, then reschedules the indicator's hiding and invalidates
 * the scrolled node. decelerate repeats scrollBy every sixtieth of a second with a shrinking
 * velocity until the offset stops changing or the speed falls under 10. Scheduled work holds the
 * graph and the state weakly, so a graph or scroll state that is gone ends the chain.
 */
#include "swiftui/detail/scrolling.h"

#include <algorithm>
#include <cmath>

#include "dispatch/weak_guard.h"
#include "swiftui/detail/graph_core.h"

namespace tz::ui::detail {

bool ScrollState::scrollTo(double value) {
  // The upper bound is never below zero, so content that needs no scrolling (negative maxOffset)
  // stays at 0; with maxOffset 300, a value of 340 becomes 300 and -20 becomes 0.
  const double clamped = std::clamp(value, 0.0, std::max(0.0, maxOffset));
  double& current = axis == Axis::vertical ? offset.y : offset.x;
  // False on no change lets scrollBy skip the indicator and the invalidation, and lets a flick
  // stop at an edge.
  if (clamped == current) return false;
  current = clamped;
  ++scrolls;
  return true;
}

namespace {

void showIndicator(GraphCore& graph, std::uint64_t identity,
                   const std::shared_ptr<ScrollState>& state) {
  state->lastScrolled = MainQueue::shared().now();
  // Each move cancels the pending hide, so the indicator stays while scrolling goes on.
  state->hideIndicator.cancel();
  // A little after the linger so that the layout then sees it over.
  state->hideIndicator = MainQueue::shared().asyncAfter(
      ScrollIndicatorMetrics::linger + 1.0 / 120,
      guardWeak(graph, [identity](GraphCore& alive) { alive.invalidateNode(identity); }));
}

}  // namespace

bool scrollBy(GraphCore& graph, std::uint64_t identity, const std::shared_ptr<ScrollState>& state,
              double delta) {
  if (!state->scrollTo(state->along() + delta)) return false;
  showIndicator(graph, identity, state);
  graph.invalidateScrolled(identity);
  return true;
}

void decelerate(GraphCore& graph, std::uint64_t identity, const std::shared_ptr<ScrollState>& state,
                double velocity) {
  state->stop();
  if (std::abs(velocity) < ScrollState::kMinimumFlickSpeed) return;
  state->velocity = velocity;
  std::weak_ptr<GraphCore> weak = weakOf(graph);
  std::weak_ptr<ScrollState> weakState = state;
  constexpr double kFrame = 1.0 / 60;
  auto step = std::make_shared<std::function<void()>>();
  *step = [weak, weakState, identity, step = std::weak_ptr<std::function<void()>>(step)] {
    auto graph = weak.lock();
    auto scroll = weakState.lock();
    auto self = step.lock();
    if (!graph || !scroll || !self) return;
    // The share of velocity kept per frame: the rate raised to the frame's length in milliseconds,
    // about 16.7.
    const double keep = std::pow(ScrollState::kDecelerationRate, kFrame * 1000);
    const bool moved = scrollBy(*graph, identity, scroll, scroll->velocity * kFrame);
    scroll->velocity *= keep;
    if (!moved || std::abs(scroll->velocity) < 10) {
      scroll->velocity = 0;
      scroll->motion = ScheduledWork();
      graph->invalidateNode(identity);
      return;
    }
    scroll->motion = MainQueue::shared().asyncAfter(kFrame, [self] { (*self)(); });
  };
  state->motion = MainQueue::shared().asyncAfter(kFrame, [step] { (*step)(); });
}

}  // namespace tz::ui::detail

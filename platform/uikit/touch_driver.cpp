/*
 * Simulates a finger on one window. Views are found by identifier or by shown text through a
 * depth-first search that tries later subviews first. Each gesture then sends touchDown, any
 * touchMove steps and touchUp to the window, advancing the main queue's clock between phases.
 * Every gesture calls settle both before and after, so layout and queued work are finished before
 * the hit test and again before the caller inspects the outcome. The returned view is the one
 * touchDown hit, read before any time passes.
 */
#include "uikit/touch_driver.h"

#include <functional>

#include "dispatch/main_queue.h"
#include "uikit/button.h"
#include "uikit/label.h"

namespace tz {

namespace {

// A view is invisible if it or any ancestor is hidden or has alpha below 0.01, the same threshold
// UIView::hitTest uses.
bool isVisible(const UIView& view) {
  for (const UIView* current = &view; current != nullptr; current = current->superview().get()) {
    if (current->isHidden() || current->alpha() < 0.01) return false;
  }
  return true;
}

std::shared_ptr<UIView> search(const std::shared_ptr<UIView>& root,
                               const std::function<bool(const UIView&)>& matches) {
  // Front-most first: later subviews are searched before earlier ones.
  const auto& subviews = root->subviews();
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
    if (auto found = search(*it, matches)) return found;
  }
  // The root is tested only after all its descendants, so a matching descendant wins over a
  // matching ancestor; a button's inner label with the same text is returned instead of the
  // button.
  if (isVisible(*root) && matches(*root)) return root;
  return nullptr;
}

}  // namespace

TouchDriver::TouchDriver(std::shared_ptr<UIWindow> window) : window_(std::move(window)) {}

// Layout runs again after the queue drains, because queued blocks can change views or constraints.
void TouchDriver::settle() {
  window_->layoutIfNeeded();
  MainQueue::shared().runUntilIdle();
  window_->layoutIfNeeded();
}

std::shared_ptr<UIView> TouchDriver::findByIdentifier(const std::string& identifier) const {
  window_->layoutIfNeeded();
  return search(window_,
                [&](const UIView& view) { return view.accessibilityIdentifier == identifier; });
}

std::shared_ptr<UIView> TouchDriver::findByLabel(const std::string& text) const {
  window_->layoutIfNeeded();
  return search(window_, [&](const UIView& view) {
    if (auto* button = dynamic_cast<const UIButton*>(&view)) {
      if (button->currentTitle() == text) return true;
    }
    if (auto* label = dynamic_cast<const UILabel*>(&view)) {
      if (label->text() == text) return true;
    }
    // The empty check stops views without an accessibility label from matching an empty search
    // string through this clause.
    return !view.accessibilityLabel.empty() && view.accessibilityLabel == text;
  });
}

Point TouchDriver::centerOf(const UIView& view) const {
  Rect frame = view.convertRectTo(view.bounds(), window_.get());
  // Clipping to the window makes a partly off-screen view receive the touch on its visible part: a
  // frame spanning x −50…50 in a 320-wide window gives the part 0…50, whose centre x is 25. With
  // no visible part, the whole frame's centre is used.
  Rect visible = frame.intersection(window_->bounds());
  if (visible.isNull()) visible = frame;
  return visible.center();
}

std::shared_ptr<UIView> TouchDriver::tap(const Point& location) {
  settle();
  double now = MainQueue::shared().now();
  auto touch = window_->touchDown(location, now);
  auto hit = touch->view();
  // The finger stays down for 0.05 seconds of queue time before it lifts.
  MainQueue::shared().advance(0.05);
  window_->touchUp(touch, location, MainQueue::shared().now());
  settle();
  return hit;
}

std::shared_ptr<UIView> TouchDriver::tap(const std::shared_ptr<UIView>& view) {
  // A null view sends no touch, which is how tapIdentifier returns null when nothing matches.
  if (!view) return nullptr;
  // Settling first makes the frame read by centerOf current; tap settles again before touching.
  settle();
  return tap(centerOf(*view));
}

std::shared_ptr<UIView> TouchDriver::tapIdentifier(const std::string& identifier) {
  return tap(findByIdentifier(identifier));
}

std::shared_ptr<UIView> TouchDriver::tapLabel(const std::string& text) {
  auto view = findByLabel(text);
  if (!view) return nullptr;
  // A label inside a control: the touch goes to its centre all the same.
  return tap(view);
}

std::shared_ptr<UIView> TouchDriver::longPress(const Point& location, double seconds) {
  settle();
  auto touch = window_->touchDown(location, MainQueue::shared().now());
  auto hit = touch->view();
  // The whole duration passes in one step with no moves, so recognizers see a still finger until
  // it lifts.
  MainQueue::shared().advance(seconds);
  window_->touchUp(touch, location, MainQueue::shared().now());
  settle();
  return hit;
}

std::shared_ptr<UIView> TouchDriver::drag(const Point& from, const Point& to, int steps,
                                          double seconds) {
  return stroke(from, to, steps, seconds, false);
}

std::shared_ptr<UIView> TouchDriver::dragAndHold(const Point& from, const Point& to, int steps,
                                                 double seconds) {
  return stroke(from, to, steps, seconds, true);
}

std::shared_ptr<UIView> TouchDriver::stroke(const Point& from, const Point& to, int steps,
                                            double seconds, bool hold) {
  settle();
  // Zero or negative step counts become one step, which also keeps the divisions below from
  // dividing by zero.
  steps = std::max(1, steps);
  auto touch = window_->touchDown(from, MainQueue::shared().now());
  auto hit = touch->view();
  for (int step = 1; step <= steps; ++step) {
    MainQueue::shared().advance(seconds / steps);
    // With 10 steps over 0.3 seconds, each step advances 0.03 seconds and move k lands at from +
    // (to − from)·k/10, so the last move lands exactly on `to`.
    double t = static_cast<double>(step) / steps;
    window_->touchMove(touch, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t},
                       MainQueue::shared().now());
  }
  // The extra 0.1 seconds and a move to the same point make the last movement a still one before
  // touchUp.
  if (hold) {
    MainQueue::shared().advance(0.1);
    window_->touchMove(touch, to, MainQueue::shared().now());
  }
  window_->touchUp(touch, to, MainQueue::shared().now());
  settle();
  return hit;
}

}  // namespace tz

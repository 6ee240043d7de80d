/*
 * Implements the touch-to-gesture state machine shared by every recognizer, plus its tap,
 * long-press, swipe, pan and screen-edge-pan variants. The window calls the touches methods. The
 * base class keeps the tracked touch set and the last centroid in window coordinates. Subclasses
 * compare centroids against a start point, timestamps and thresholds to pick a state. Every state
 * change goes through setState, which lets the delegate refuse a start and then runs the actions.
 * Only reset or setState moves a recognizer back to possible.
 */
#include "uikit/gesture_recognizer.h"

#include <cmath>

#include "dispatch/main_queue.h"
#include "dispatch/weak_guard.h"
#include "uikit/view.h"
#include "uikit/window.h"

namespace tz {

namespace {

double distance(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Averages the touches' window locations. For example, touches at (0,0) and (10,20) give (5,10).
// An empty set gives a default Point.
Point windowLocation(const UITouchSet& touches) {
  if (touches.empty()) return {};
  Point sum;
  for (const auto& touch : touches) {
    sum.x += touch->locationInWindow().x;
    sum.y += touch->locationInWindow().y;
  }
  return {sum.x / touches.size(), sum.y / touches.size()};
}

}  // namespace

UIGestureRecognizer::UIGestureRecognizer(Action action) {
  if (action) actions_.push_back(std::move(action));
}

void UIGestureRecognizer::setEnabled(bool enabled) {
  enabled_ = enabled;
  // A recognizer still in possible is left as it is; only a began or changed gesture is cancelled.
  if (!enabled && isInProgress()) setState(UIGestureRecognizerState::cancelled);
}

bool UIGestureRecognizer::isFinished() const {
  return state_ == UIGestureRecognizerState::ended ||
         state_ == UIGestureRecognizerState::cancelled ||
         state_ == UIGestureRecognizerState::failed;
}

bool UIGestureRecognizer::isInProgress() const {
  return state_ == UIGestureRecognizerState::began || state_ == UIGestureRecognizerState::changed;
}

void UIGestureRecognizer::continueGesture() {
  if (isInProgress()) setState(UIGestureRecognizerState::changed);
}

// An ended, cancelled or failed state is left untouched.
void UIGestureRecognizer::endContinuousGesture() {
  if (isInProgress()) {
    setState(UIGestureRecognizerState::ended);
  } else if (state_ == UIGestureRecognizerState::possible) {
    setState(UIGestureRecognizerState::failed);
  }
}

void UIGestureRecognizer::setState(UIGestureRecognizerState state) {
  // The delegate is asked only when leaving possible for began (continuous) or ended (discrete). A
  // refusal turns the start into failed. With no live delegate, the start goes ahead.
  bool starting =
      state_ == UIGestureRecognizerState::possible &&
      (state == UIGestureRecognizerState::began || state == UIGestureRecognizerState::ended);
  if (starting) {
    if (auto owner = delegate.lock()) {
      if (!owner->gestureRecognizerShouldBegin(*this)) state = UIGestureRecognizerState::failed;
    }
  }
  state_ = state;
  // Actions run for began, changed, ended and cancelled, but not for possible or failed.
  if (state == UIGestureRecognizerState::possible || state == UIGestureRecognizerState::failed) {
    return;
  }
  // The locked pointer holds a strong reference for the length of the loop.
  auto keep = weakOf(*this).lock();
  // The loop iterates over a copy, so an action that adds or removes targets does not disturb it.
  auto actions = actions_;
  for (const auto& action : actions) action(*this);
}

Point UIGestureRecognizer::locationIn(const UIView* view) const {
  // After the last touch lifts, this falls back to the centroid recorded just before removal, so
  // ended actions still see where the fingers lifted.
  Point location = touches_.empty() ? lastLocation_ : windowLocation(touches_);
  if (view == nullptr) return location;
  auto window = view->window();
  // The location is in window coordinates and is converted into the view from its window.
  return view->convertPointFrom(location, window.get());
}

void UIGestureRecognizer::trackTouches(const UITouchSet& touches) {
  for (const auto& touch : touches) {
    // A touch that is already tracked is not added twice.
    if (std::find(touches_.begin(), touches_.end(), touch) == touches_.end()) {
      touches_.push_back(touch);
    }
  }
  lastLocation_ = windowLocation(touches_);
}

void UIGestureRecognizer::untrackTouches(const UITouchSet& touches) {
  // This is computed before removal, so it includes the lifting touches.
  lastLocation_ = windowLocation(touches_);
  for (const auto& touch : touches) {
    touches_.erase(std::remove(touches_.begin(), touches_.end(), touch), touches_.end());
  }
}

void UIGestureRecognizer::touchesBegan(const UITouchSet& touches, const UIEvent&) {
  trackTouches(touches);
}
void UIGestureRecognizer::touchesMoved(const UITouchSet& touches, const UIEvent&) {
  // This uses the tracked touches, and falls back to the moved set only when nothing is tracked.
  lastLocation_ = windowLocation(touches_.empty() ? touches : touches_);
}
void UIGestureRecognizer::touchesEnded(const UITouchSet& touches, const UIEvent&) {
  untrackTouches(touches);
}
void UIGestureRecognizer::touchesCancelled(const UITouchSet& touches, const UIEvent&) {
  // A gesture in progress becomes cancelled, one in possible becomes failed, and a finished one is
  // untouched.
  untrackTouches(touches);
  if (isInProgress()) {
    setState(UIGestureRecognizerState::cancelled);
  } else if (state_ == UIGestureRecognizerState::possible) {
    setState(UIGestureRecognizerState::failed);
  }
}

void UIGestureRecognizer::reset() {
  // Actions, enabled and lastLocation_ survive a reset.
  state_ = UIGestureRecognizerState::possible;
  touches_.clear();
}

// Tap.

void UITapGestureRecognizer::touchesBegan(const UITouchSet& touches, const UIEvent& event) {
  UIGestureRecognizer::touchesBegan(touches, event);
  double now = touches.front()->timestamp;
  // A multi-tap count restarts when a new touch comes more than 0.35 s after the last tap, or more
  // than 40 points from the first tap's start. For example, a second tap 0.5 s later starts
  // counting again from that tap.
  if (taps_ > 0 && (now - lastTapTime_ > 0.35 || distance(start_, windowLocation(touches)) > 40)) {
    taps_ = 0;
  }
  // start_ moves only on the first tap, so later taps are measured against it.
  if (taps_ == 0) start_ = windowLocation(touches);
}

void UITapGestureRecognizer::touchesMoved(const UITouchSet& touches, const UIEvent& event) {
  UIGestureRecognizer::touchesMoved(touches, event);
  // Drifting more than 10 points from the start fails the tap.
  if (distance(start_, windowLocation(touches)) > 10) setState(UIGestureRecognizerState::failed);
}

void UITapGestureRecognizer::touchesEnded(const UITouchSet& touches, const UIEvent& event) {
  // The count is taken before the base class removes the lifting touches, so it is how many
  // fingers were down.
  std::size_t down = trackedTouches().size();
  UIGestureRecognizer::touchesEnded(touches, event);
  if (state() != UIGestureRecognizerState::possible) return;
  // If too few fingers were down, the recognizer waits while others remain and fails once all have
  // lifted. For example, with two fingers required, a one-finger tap fails.
  if (static_cast<int>(down) < numberOfTouchesRequired) {
    if (trackedTouches().empty()) setState(UIGestureRecognizerState::failed);
    return;
  }
  // A tap counts only when the last finger lifts.
  if (!trackedTouches().empty()) return;
  ++taps_;
  lastTapTime_ = touches.front()->timestamp;
  // For example, with two taps required, the first lift leaves taps_ at 1 and stays possible; a
  // second lift within the limits makes it 2 and ends.
  if (taps_ >= numberOfTapsRequired) setState(UIGestureRecognizerState::ended);
}

void UITapGestureRecognizer::touchesCancelled(const UITouchSet& touches, const UIEvent& event) {
  // The tap count is cleared before the base class cancels or fails the gesture.
  taps_ = 0;
  UIGestureRecognizer::touchesCancelled(touches, event);
}

void UITapGestureRecognizer::reset() {
  UIGestureRecognizer::reset();
  taps_ = 0;
}

// Long press.

void UILongPressGestureRecognizer::touchesBegan(const UITouchSet& touches, const UIEvent& event) {
  UIGestureRecognizer::touchesBegan(touches, event);
  start_ = windowLocation(touches);
  // Cancelling first means each new touch restarts the countdown instead of leaving an older timer
  // pending.
  pressTimer_.cancel();
  pressTimer_ = MainQueue::shared().asyncAfter(
      minimumPressDuration,
      guardWeak(*this, [](UILongPressGestureRecognizer& self) { self.timerFired(); }));
}

void UILongPressGestureRecognizer::timerFired() {
  // A late timer is ignored once the press has failed, begun or lost all its fingers.
  if (state() == UIGestureRecognizerState::possible && numberOfTouches() > 0) {
    setState(UIGestureRecognizerState::began);
  }
}

void UILongPressGestureRecognizer::touchesMoved(const UITouchSet& touches, const UIEvent& event) {
  UIGestureRecognizer::touchesMoved(touches, event);
  if (state() == UIGestureRecognizerState::possible) {
    // Movement is limited only before the press begins. After that, any movement reports changed.
    if (distance(start_, windowLocation(touches)) > allowableMovement) {
      pressTimer_.cancel();
      setState(UIGestureRecognizerState::failed);
    }
  } else {
    continueGesture();
  }
}

void UILongPressGestureRecognizer::touchesEnded(const UITouchSet& touches, const UIEvent& event) {
  UIGestureRecognizer::touchesEnded(touches, event);
  // Lifting before the timer fires leaves the state in possible, so endContinuousGesture fails it.
  pressTimer_.cancel();
  endContinuousGesture();
}

void UILongPressGestureRecognizer::touchesCancelled(const UITouchSet& touches,
                                                    const UIEvent& event) {
  pressTimer_.cancel();
  UIGestureRecognizer::touchesCancelled(touches, event);
}

void UILongPressGestureRecognizer::reset() {
  UIGestureRecognizer::reset();
  pressTimer_.cancel();
}

// Swipe.

void UISwipeGestureRecognizer::touchesBegan(const UITouchSet& touches, const UIEvent& event) {
  UIGestureRecognizer::touchesBegan(touches, event);
  start_ = windowLocation(touches);
  startTime_ = touches.front()->timestamp;
}

void UISwipeGestureRecognizer::touchesEnded(const UITouchSet& touches, const UIEvent& event) {
  // The end point and elapsed time are read before the base class removes the lifting touches.
  Point end = windowLocation(touches);
  double elapsed = touches.front()->timestamp - startTime_;
  UIGestureRecognizer::touchesEnded(touches, event);
  if (state() != UIGestureRecognizerState::possible) return;
  double dx = end.x - start_.x;
  double dy = end.y - start_.y;
  UISwipeGestureRecognizerDirection stroke;  // none while too short
  // The dominant axis decides the direction. For example, dx 60 and dy -20 give right, while dx 30
  // and dy 40 are vertical but under 50, so no stroke is found and the swipe fails.
  if (std::fabs(dx) >= std::fabs(dy)) {
    if (std::fabs(dx) >= minimumDistance) {
      stroke = dx > 0 ? UISwipeGestureRecognizerDirection::right()
                      : UISwipeGestureRecognizerDirection::left();
    }
  } else if (std::fabs(dy) >= minimumDistance) {
    stroke = dy > 0 ? UISwipeGestureRecognizerDirection::down()
                    : UISwipeGestureRecognizerDirection::up();
  }
  // direction may hold several directions; the stroke must be one of them and must finish within
  // maximumDuration.
  bool matches = stroke != UISwipeGestureRecognizerDirection{} && direction.contains(stroke) &&
                 elapsed <= maximumDuration;
  setState(matches ? UIGestureRecognizerState::ended : UIGestureRecognizerState::failed);
}

// Pan.

void UIPanGestureRecognizer::touchesBegan(const UITouchSet& touches, const UIEvent& event) {
  UIGestureRecognizer::touchesBegan(touches, event);
  start_ = windowLocation(touches);
  last_ = start_;
  velocity_ = {};
  // Velocity restarts from zero at each touch-down.
  lastTime_ = touches.front()->timestamp;
}

void UIPanGestureRecognizer::touchesMoved(const UITouchSet& touches, const UIEvent& event) {
  UIGestureRecognizer::touchesMoved(touches, event);
  Point location = windowLocation(touches);
  double time = touches.front()->timestamp;
  double elapsed = time - lastTime_;
  // Samples with the same timestamp keep the previous velocity instead of dividing by zero.
  if (elapsed > 0) {
    // For example, moving from (100,100) to (110,100) in 0.02 s gives 500 points per second in x.
    velocity_ = {(location.x - last_.x) / elapsed, (location.y - last_.y) / elapsed};
  }
  last_ = location;
  lastTime_ = time;
  if (state() == UIGestureRecognizerState::possible) {
    // The pan begins once the centroid is minimumMovement away from start_.
    if (distance(start_, location) >= minimumMovement) setState(UIGestureRecognizerState::began);
  } else {
    continueGesture();
  }
}

void UIPanGestureRecognizer::touchesEnded(const UITouchSet& touches, const UIEvent& event) {
  UIGestureRecognizer::touchesEnded(touches, event);
  endContinuousGesture();
}

void UIPanGestureRecognizer::reset() {
  UIGestureRecognizer::reset();
  velocity_ = {};
}

Point UIPanGestureRecognizer::translationIn(const UIView* view) const {
  (void)view;  // translations are the same in every untransformed view
  return {last_.x - start_.x, last_.y - start_.y};
}

void UIPanGestureRecognizer::setTranslation(const Point& translation, const UIView* view) {
  (void)view;
  // Moving start_ makes translationIn return exactly `translation`. Setting it to zero makes later
  // translations count from the current point.
  start_ = {last_.x - translation.x, last_.y - translation.y};
}

Point UIPanGestureRecognizer::velocityIn(const UIView* view) const {
  (void)view;
  // The velocity comes from the last two move samples, not an average.
  return velocity_;
}

void UIScreenEdgePanGestureRecognizer::touchesBegan(const UITouchSet& touches,
                                                    const UIEvent& event) {
  UIPanGestureRecognizer::touchesBegan(touches, event);
  // For example, with edgeWidth 20, a touch-down at x 25 fails, while one at x 15 continues as a
  // pan.
  if (windowLocation(touches).x > edgeWidth) setState(UIGestureRecognizerState::failed);
}

}  // namespace tz

/*
 * Turns one touch sequence into control events and hands them to the stored target-action pairs.
 * touchesBegan starts tracking and highlights the control. touchesMoved and touchesEnded test the
 * first touch against the bounds grown by kTouchSlop to choose inside or outside events.
 * touchesCancelled ends tracking without a touch-up. The enabled, selected and highlighted flags
 * make up state(), and each real change to them calls stateDidChange.
 */
#include "uikit/control.h"

#include <algorithm>

#include "uikit/gesture_recognizer.h"

namespace tz {

UIControl::UIControl(const Rect& frame) : UIView(frame) {}

void UIControl::addTarget(const void* target, Action action, UIControlEvents events) {
  // Pairs with no action or no events are never stored, so sendActions never meets an empty
  // callable.
  if (!action || events == UIControlEvents{}) return;
  targets_.push_back(TargetAction{target, std::move(action), events});
}

void UIControl::removeTarget(const void* target, UIControlEvents events) {
  for (auto& pair : targets_) {
    // Only the named events are taken away, and a null target matches every pair whatever target
    // it was added with. Example: a pair for touchDown|touchUpInside minus touchDown keeps
    // touchUpInside.
    if (target == nullptr || pair.target == target) pair.events = pair.events.subtracting(events);
  }
  // Pairs left with no events are dropped, so targetCount counts only pairs that can still fire.
  targets_.erase(
      std::remove_if(targets_.begin(), targets_.end(),
                     [](const TargetAction& pair) { return pair.events == UIControlEvents{}; }),
      targets_.end());
}

void UIControl::sendActions(UIControlEvents events) {
  auto keep = sharedView();
  // The loop runs over a copy, so an action that adds or removes targets does not disturb it; such
  // changes take effect from the next send.
  auto pairs = targets_;
  for (const auto& pair : pairs) {
    // A pair fires once per call even when several of its events match, such as touchUpInside and
    // primaryActionTriggered.
    if (pair.events.intersection(events) != UIControlEvents{}) pair.action(*this);
  }
}

void UIControl::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // The highlight is cleared directly rather than through setHighlighted, so stateDidChange runs
  // only once for the combined change.
  if (!enabled) highlighted_ = false;
  stateDidChange();
}

void UIControl::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  stateDidChange();
}

void UIControl::setHighlighted(bool highlighted) {
  if (highlighted == highlighted_) return;
  highlighted_ = highlighted;
  stateDidChange();
}

UIControlState UIControl::state() const {
  UIControlState state = UIControlState::normal();
  if (highlighted_) state = state | UIControlState::highlighted();
  if (!enabled_) state = state | UIControlState::disabled();
  if (selected_) state = state | UIControlState::selected();
  return state;
}

bool UIControl::isNear(const Point& point) const {
  // A negative inset grows the rect on every side. Example: bounds 0,0,100,40 accept points from
  // -70,-70 up to 170,110.
  return bounds().insetBy(-kTouchSlop, -kTouchSlop).contains(point);
}

void UIControl::touchesBegan(const UITouchSet& touches, const UIEvent&) {
  if (!enabled_ || touches.empty()) return;
  tracking_ = true;
  touchInside_ = true;
  setHighlighted(true);
  // A tapCount above one adds touchDownRepeat to touchDown.
  sendActions(touches.front()->tapCount > 1
                  ? UIControlEvents::touchDown() | UIControlEvents::touchDownRepeat()
                  : UIControlEvents::touchDown());
}

void UIControl::touchesMoved(const UITouchSet& touches, const UIEvent&) {
  if (!tracking_ || touches.empty()) return;
  bool inside = isNear(touches.front()->locationIn(this));
  UIControlEvents events =
      inside ? UIControlEvents::touchDragInside() : UIControlEvents::touchDragOutside();
  // Enter or exit is added only when the side changed since the last begin or move; drag inside or
  // drag outside goes out on every move.
  if (inside != touchInside_) {
    events =
        events | (inside ? UIControlEvents::touchDragEnter() : UIControlEvents::touchDragExit());
  }
  touchInside_ = inside;
  setHighlighted(inside);
  sendActions(events);
}

void UIControl::touchesEnded(const UITouchSet& touches, const UIEvent&) {
  if (!tracking_ || touches.empty()) return;
  bool inside = isNear(touches.front()->locationIn(this));
  // Tracking and highlight are cleared before the actions run, so the actions see isTracking
  // false.
  tracking_ = false;
  touchInside_ = inside;
  setHighlighted(false);
  sendActions(inside ? UIControlEvents::touchUpInside() | UIControlEvents::primaryActionTriggered()
                     : UIControlEvents::touchUpOutside());
}

void UIControl::touchesCancelled(const UITouchSet&, const UIEvent&) {
  // Only a tracked touch sends touchCancel; the touches passed in are not read.
  if (!tracking_) return;
  tracking_ = false;
  touchInside_ = false;
  setHighlighted(false);
  sendActions(UIControlEvents::touchCancel());
}

bool UIControl::gestureRecognizerShouldBegin(const UIGestureRecognizer& recognizer) const {
  auto owner = recognizer.view();
  // Recognizers attached to this control may always begin. Recognizers on other views are refused
  // only when they are tap recognizers, so an ancestor's pan may still begin.
  if (owner.get() == this) return true;
  return dynamic_cast<const UITapGestureRecognizer*>(&recognizer) == nullptr;
}

}  // namespace tz

#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/option_set.h"
#include "uikit/view.h"

namespace tz {

// Control events, combined as a set.
struct UIControlEvents : OptionSet<UIControlEvents> {
  static constexpr UIControlEvents touchDown() { return {1u << 0}; }
  static constexpr UIControlEvents touchDownRepeat() { return {1u << 1}; }
  static constexpr UIControlEvents touchDragInside() { return {1u << 2}; }
  static constexpr UIControlEvents touchDragOutside() { return {1u << 3}; }
  static constexpr UIControlEvents touchDragEnter() { return {1u << 4}; }
  static constexpr UIControlEvents touchDragExit() { return {1u << 5}; }
  static constexpr UIControlEvents touchUpInside() { return {1u << 6}; }
  static constexpr UIControlEvents touchUpOutside() { return {1u << 7}; }
  static constexpr UIControlEvents touchCancel() { return {1u << 8}; }
  static constexpr UIControlEvents valueChanged() { return {1u << 12}; }
  static constexpr UIControlEvents primaryActionTriggered() { return {1u << 13}; }
  static constexpr UIControlEvents allTouchEvents() { return {0x0FFFu}; }
  static constexpr UIControlEvents allEvents() { return {0xFFFFFFFFu}; }
};

// Control states, combined as a set; normal is none of them.
struct UIControlState : OptionSet<UIControlState> {
  static constexpr UIControlState normal() { return {}; }
  static constexpr UIControlState highlighted() { return {1u << 0}; }
  static constexpr UIControlState disabled() { return {1u << 1}; }
  static constexpr UIControlState selected() { return {1u << 2}; }

  // Ordered by their bits, so that states can key a map.
  friend constexpr bool operator<(UIControlState a, UIControlState b) { return a.bits < b.bits; }
};

// Where a control puts its content across its width.
enum class UIControlContentHorizontalAlignment { center, left, right, fill, leading, trailing };

// A view that turns touches into control events and sends them to its
// target-action pairs. A touch that lifts within 70 points of the bounds is
// a touch-up-inside.
class UIControl : public UIView {
 public:
  using Action = std::function<void(UIControl& sender)>;
  static constexpr double kTouchSlop = 70;

  explicit UIControl(const Rect& frame = Rect::zero());

  // `target` names the pair for removal; nullptr is allowed.
  void addTarget(const void* target, Action action, UIControlEvents events);
  void addAction(Action action, UIControlEvents events) {
    addTarget(nullptr, std::move(action), events);
  }
  // Removes the target's pairs for the events; a null target removes every
  // pair for them.
  void removeTarget(const void* target, UIControlEvents events);
  std::size_t targetCount() const { return targets_.size(); }
  void sendActions(UIControlEvents events);

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted);
  UIControlState state() const;
  bool isTracking() const { return tracking_; }
  // Read by subclasses that lay content out (UIButton); left-to-right only.
  UIControlContentHorizontalAlignment contentHorizontalAlignment =
      UIControlContentHorizontalAlignment::center;
  bool isTouchInside() const { return touchInside_; }

  void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
  void touchesMoved(const UITouchSet& touches, const UIEvent& event) override;
  void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
  void touchesCancelled(const UITouchSet& touches, const UIEvent& event) override;
  // A tap recognizer of an ancestor does not take a control's taps.
  bool gestureRecognizerShouldBegin(const UIGestureRecognizer& recognizer) const override;

 protected:
  virtual void stateDidChange() {}

 private:
  bool isNear(const Point& point) const;

  struct TargetAction {
    const void* target;
    Action action;
    UIControlEvents events;
  };
  std::vector<TargetAction> targets_;
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool tracking_ = false;
  bool touchInside_ = false;
};

}  // namespace tz

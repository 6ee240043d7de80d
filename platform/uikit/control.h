#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "uikit/view.h"

namespace tz {

// Control events, as bit flags.
using UIControlEvents = std::uint32_t;
namespace UIControlEvent {
inline constexpr UIControlEvents touchDown = 1u << 0;
inline constexpr UIControlEvents touchDownRepeat = 1u << 1;
inline constexpr UIControlEvents touchDragInside = 1u << 2;
inline constexpr UIControlEvents touchDragOutside = 1u << 3;
inline constexpr UIControlEvents touchDragEnter = 1u << 4;
inline constexpr UIControlEvents touchDragExit = 1u << 5;
inline constexpr UIControlEvents touchUpInside = 1u << 6;
inline constexpr UIControlEvents touchUpOutside = 1u << 7;
inline constexpr UIControlEvents touchCancel = 1u << 8;
inline constexpr UIControlEvents valueChanged = 1u << 12;
inline constexpr UIControlEvents primaryActionTriggered = 1u << 13;
inline constexpr UIControlEvents allTouchEvents = 0x0FFFu;
inline constexpr UIControlEvents allEvents = 0xFFFFFFFFu;
}  // namespace UIControlEvent

// Control states, as bit flags; normal is none of them.
using UIControlState = std::uint32_t;
namespace UIControlStates {
inline constexpr UIControlState normal = 0;
inline constexpr UIControlState highlighted = 1u << 0;
inline constexpr UIControlState disabled = 1u << 1;
inline constexpr UIControlState selected = 1u << 2;
}  // namespace UIControlStates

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

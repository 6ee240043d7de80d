#pragma once

#include <memory>
#include <vector>

#include "graphics/geometry.h"

namespace tz {

class UIView;
class UIWindow;

enum class UITouchPhase { began, moved, stationary, ended, cancelled };

// One finger on the screen, for the length of its contact.
class UITouch {
 public:
  UITouchPhase phase = UITouchPhase::began;
  double timestamp = 0;
  int tapCount = 1;

  std::shared_ptr<UIView> view() const { return view_.lock(); }
  std::shared_ptr<UIWindow> window() const { return window_.lock(); }
  // The location in `view`'s coordinates (window coordinates for none).
  Point locationIn(const UIView* view) const;
  Point previousLocationIn(const UIView* view) const;
  Point locationInWindow() const { return location_; }

 private:
  friend class UIWindow;
  std::weak_ptr<UIView> view_;
  std::weak_ptr<UIWindow> window_;
  Point location_;
  Point previousLocation_;
};

using UITouchSet = std::vector<std::shared_ptr<UITouch>>;

struct UIEvent {
  UITouchSet touches;
  double timestamp = 0;
};

}  // namespace tz

/*
 * Converts a touch's stored window-coordinate positions into a view's coordinates; both accessors
 * share fromWindow, which returns the window point unchanged when no view is given.
 */
#include "uikit/touch.h"

#include "uikit/view.h"
#include "uikit/window.h"

namespace tz {

namespace {
Point fromWindow(const std::weak_ptr<UIWindow>& weakWindow, const Point& point,
                 const UIView* view) {
  if (view == nullptr) return point;
  auto window = weakWindow.lock();
  return view->convertPointFrom(point, window.get());
}
}  // namespace

Point UITouch::locationIn(const UIView* view) const { return fromWindow(window_, location_, view); }

Point UITouch::previousLocationIn(const UIView* view) const {
  return fromWindow(window_, previousLocation_, view);
}

}  // namespace tz

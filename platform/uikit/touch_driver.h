#pragma once

#include <memory>
#include <string>

#include "graphics/geometry.h"
#include "uikit/window.h"

namespace tz {

// Drives a window with touches as a finger would: each touch is hit-tested
// and goes through gesture recognizers and controls. Time between touch
// phases passes on the main queue's clock, which must be the virtual clock.
class TouchDriver {
 public:
  explicit TouchDriver(std::shared_ptr<UIWindow> window);

  // The first visible view (depth first, front-most last) whose
  // accessibility identifier matches.
  std::shared_ptr<UIView> findByIdentifier(const std::string& identifier) const;
  // The first visible view showing the text: a label's text, a button's
  // title, or an accessibility label.
  std::shared_ptr<UIView> findByLabel(const std::string& text) const;

  // Each returns the view the touch landed on (none when it hit nothing).
  std::shared_ptr<UIView> tap(const Point& location);
  std::shared_ptr<UIView> tap(const std::shared_ptr<UIView>& view);
  std::shared_ptr<UIView> tapIdentifier(const std::string& identifier);
  std::shared_ptr<UIView> tapLabel(const std::string& text);
  std::shared_ptr<UIView> longPress(const Point& location, double seconds = 0.6);
  // Moves in `steps` even steps over `seconds`, then lifts.
  std::shared_ptr<UIView> drag(const Point& from, const Point& to, int steps = 10,
                               double seconds = 0.3);
  // Like drag, but the finger rests a moment before it lifts, so the
  // gesture ends without speed.
  std::shared_ptr<UIView> dragAndHold(const Point& from, const Point& to, int steps = 10,
                                      double seconds = 0.3);

  // The centre of the view's visible part in window coordinates.
  Point centerOf(const UIView& view) const;

 private:
  void settle();
  std::shared_ptr<UIView> stroke(const Point& from, const Point& to, int steps, double seconds,
                                 bool hold);
  std::shared_ptr<UIWindow> window_;
};

}  // namespace tz

#pragma once

#include <memory>
#include <optional>

#include "dispatch/main_queue.h"
#include "swiftui/node.h"

namespace tz::ui::detail {

class GraphCore;
class ScrollNode;

// Follows one touch at a time through the laid-out tree: the innermost node
// with a tap, long-press, button, toggle or text-input gesture gets the touch;
// moving beyond a drag gesture's distance hands it to the drag, moving more
// than 10 points along a scroll view's axis hands it to the scroll view; both
// cancel a press.
class TouchTracker {
 public:
  explicit TouchTracker(std::shared_ptr<GraphCore> core) : core_(std::move(core)) {}

  void began(Point location);
  void moved(Point location);
  void ended(Point location);
  void cancelled();
  const Node* hitTest(Point location) const;

  static constexpr double kScrollSlop = 10;

 private:
  struct Active {
    Point start;
    Point last;
    NodePtr layer;
    std::optional<GestureHandler> primary;
    std::uint64_t primaryIdentity = 0;
    Rect primaryFrame;
    std::optional<GestureHandler> drag;
    ScrollNode* scroll = nullptr;
    Point scrollStart;
    bool dragging = false;
    bool scrolling = false;
    bool primaryCancelled = false;
    bool longPressFired = false;
    bool movedBeyondSlop = false;
    ScheduledWork longPressTimer;
  };

  void cancelPrimary(Active& active);
  DragValue dragValue(const Active& active, Point location) const;

  std::shared_ptr<GraphCore> core_;
  std::shared_ptr<Active> active_;
  std::uint64_t lastTapIdentity_ = 0;
  double lastTapTime_ = -1;
};

}  // namespace tz::ui::detail

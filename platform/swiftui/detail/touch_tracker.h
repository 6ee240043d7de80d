#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "dispatch/main_queue.h"
#include "swiftui/node.h"

namespace tz::ui::detail {

class GraphCore;
class ScrollNode;
struct ScrollState;

// Follows one touch at a time through the laid-out tree: the innermost node
// with a tap, long-press, press, button, toggle or text-input gesture gets the
// touch, and its handlers of different kinds all recognise it together (of
// two of one kind, the first); moving beyond a drag gesture's distance hands
// it to the drag, moving more than 10 points along a scroll view's axis hands
// it to the scroll view; both cancel the presses.
class TouchTracker {
 public:
  explicit TouchTracker(std::shared_ptr<GraphCore> core) : core_(std::move(core)) {}

  void began(Point location);
  void moved(Point location);
  void ended(Point location);
  void cancelled();
  const Node* hitTest(Point location) const;
  // A wheel or touchpad scroll at `location`: the innermost scroll view
  // there that scrolls along a moved axis takes it. False when none does.
  bool scrollWheel(Point location, double dx, double dy);

  static constexpr double kScrollSlop = 10;

 private:
  // One handler of the touched node and how far it got.
  struct Recogniser {
    GestureHandler handler;
    bool cancelled = false;
    bool durationPassed = false;  // a long press or press held its minimum duration
    bool movedBeyondSlop = false;
    ScheduledWork timer;
  };
  struct Active {
    Point start;
    Point last;
    NodePtr layer;
    // The handlers of the innermost node with tap-like gestures, in the
    // order they were attached.
    std::vector<Recogniser> recognisers;
    std::uint64_t primaryIdentity = 0;
    Rect primaryFrame;
    std::optional<GestureHandler> drag;
    ScrollNode* scroll = nullptr;
    std::shared_ptr<ScrollState> scrollState;
    std::uint64_t scrollIdentity = 0;
    Point scrollStart;
    // Recent positions along the scroll axis with their times, for the
    // speed at the end of a flick.
    std::vector<std::pair<double, double>> samples;
    // The drag belongs to a view around the scroll view: it yields to
    // scrolling along the scroll view's axis.
    bool dragAroundScroll = false;
    bool dragging = false;
    bool scrolling = false;
    bool primaryCancelled = false;
  };

  void startRecogniser(const std::shared_ptr<Active>& active, std::size_t index);
  static void cancelRecogniser(Recogniser& recogniser);
  void endRecogniser(Active& active, Recogniser& recogniser, Point location);
  void cancelPrimary(Active& active);
  void endScrolling(Active& active);
  // Moves the content with the finger once the touch scrolls.
  void followWithScroll(Active& active, Point location);
  // Whether the move starts the drag (it then has the touch); drops a drag
  // that the move rules out.
  bool startsDrag(Active& active, Point location);
  DragValue dragValue(const Active& active, Point location) const;

  std::shared_ptr<GraphCore> core_;
  std::shared_ptr<Active> active_;
  std::uint64_t lastTapIdentity_ = 0;
  double lastTapTime_ = -1;
};

}  // namespace tz::ui::detail

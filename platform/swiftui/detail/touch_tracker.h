#pragma once

#include <cstdint>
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
// it to the scroll view; both cancel the presses. A touch that starts on
// selectable text selects along its way instead, and the scroll views around
// it scroll while it is at or past their edges.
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
  // How fast a selecting touch at a scroll view's edge scrolls it (points a
  // second): the base at the edge, more the farther past it, up to the most.
  static constexpr double kEdgeScrollSpeed = 240;
  static constexpr double kEdgeScrollGain = 12;  // per point past the edge
  static constexpr double kMostEdgeScrollSpeed = 4000;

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
    // The touch selects text along its way; the innermost scroll view of
    // each axis around it scrolls while it is at or past its edge.
    bool selecting = false;
    struct EdgeScroll {
      std::uint64_t identity = 0;
      std::shared_ptr<ScrollState> state;
      Rect visible;  // root coordinates, as the touch began
      Axis axis = Axis::vertical;
    };
    std::vector<EdgeScroll> edgeScrolls;
    ScheduledWork edgeStep;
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
  // Hands the move to the touched node's text and its other handlers.
  static void followPrimary(Active& active, Point location);
  // Notes a scroll view a selecting touch scrolls at its edges.
  static void noteEdgeScroll(Active& active, const Node& node);
  // While a selecting touch is at or past an edge, scrolls a frame's worth
  // at a time on the main queue's clock, the selection following what
  // comes in under it.
  static void scrollAtEdges(GraphCore& core, const std::shared_ptr<Active>& active);
  static DragValue dragValue(const Active& active, Point location);

  std::shared_ptr<GraphCore> core_;
  std::shared_ptr<Active> active_;
  std::uint64_t lastTapIdentity_ = 0;
  double lastTapTime_ = -1;
};

}  // namespace tz::ui::detail

/*
 * Turns touches on the front layer into gesture callbacks. began hit-tests the touch and walks
 * from the hit node to the root. Along the way it collects recognisers for the innermost node with
 * primary gestures, the first enabled drag handler and the first scroll view, and notes scroll
 * views for edge scrolling. Each moved call then settles the touch into one path: a drag, a
 * scroll, or staying with the primary recognisers. A drag or scroll cancels the primary ones for
 * the rest of the touch. ended and cancelled finish whichever path won. Timers and edge-scroll
 * steps hold weak pointers, so they do nothing once a touch's state is gone.
 */
#include "swiftui/detail/touch_tracker.h"

#include <algorithm>
#include <cmath>

#include "dispatch/weak_guard.h"
#include "swiftui/detail/graph_core.h"
#include "swiftui/detail/layout_nodes.h"
#include "swiftui/detail/scrolling.h"

namespace tz::ui::detail {

namespace {

// The longest gap, in seconds, between two taps on one element for a tap that needs more than one.
constexpr double kDoubleTapInterval = 0.3;

// Tests only the path's bounding box, so a point inside the box but outside a round shape still
// counts.
bool shapeContains(const Path& path, Point p) {
  const Rect box = path.boundingBox();
  return box.contains(p);
}

// A scroll view takes touches anywhere in its area, as the platform's does.
bool isScrollView(const Node& node) {
  for (const GestureHandler& gesture : node.interaction().gestures) {
    if (gesture.kind == GestureHandler::Kind::scroll) return true;
  }
  return false;
}

// The innermost node under `p` that takes it: its content shape, else what
// its content paints.
const Node* hit(const Node& node, Point p) {
  const NodeEffects& effects = node.effects;
  const NodeInteraction& input = node.interaction();
  // A hidden, non-hit-testing or fully transparent node hides its whole subtree from touches.
  if (effects.hidden || !input.allowsHitTesting || effects.opacity <= 0) return nullptr;
  if (effects.clipsToBounds && !node.frame.contains(p)) return nullptr;
  if (effects.clipPath && !shapeContains(*effects.clipPath, p)) return nullptr;
  // Children are tried last first, since later children are on top.
  for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) {
    if (const Node* found = hit(**it, p)) return found;
  }
  if (input.contentShape) return shapeContains(*input.contentShape, p) ? &node : nullptr;
  if (node.content && node.content->takesTouch(node, p)) return &node;
  // A scroll view's own frame counts even where nothing is painted.
  if (isScrollView(node) && node.frame.contains(p)) return &node;
  return nullptr;
}

// Every kind other than drag and scroll; these recognise together on one element.
bool isPrimaryKind(GestureHandler::Kind kind) {
  return kind != GestureHandler::Kind::drag && kind != GestureHandler::Kind::scroll;
}

// The interval between edge-scroll steps; each step scrolls speed × this, so 600 points a second
// moves 10 points a step.
constexpr double kEdgeFrame = 1.0 / 60;

// How fast (points a second, negative towards the start) a selecting touch
// at `at` scrolls a scroll view whose visible area is `visible`.
double edgeSpeed(const Rect& visible, Axis axis, Point at) {
  const bool vertical = axis == Axis::vertical;
  const double p = vertical ? at.y : at.x;
  const double start = vertical ? visible.minY() : visible.minX();
  const double end = vertical ? visible.maxY() : visible.maxX();
  const auto speed = [](double past) {
    return std::min(TouchTracker::kMostEdgeScrollSpeed,
                    TouchTracker::kEdgeScrollSpeed + TouchTracker::kEdgeScrollGain * past);
  };
  // Outside the visible area the speed grows with the distance past the edge, up to the cap. For
  // example, visible minY 100 and a touch at y 80 gives -min(most, base + gain × 20). Inside the
  // area the speed is 0.
  if (p <= start) return -speed(start - p);
  if (p >= end) return speed(p - end);
  return 0;
}

}  // namespace

const Node* TouchTracker::hitTest(Point location) const {
  const NodePtr layer = core_->frontLayer();
  return layer ? hit(*layer, location) : nullptr;
}

void TouchTracker::began(Point location) {
  // A new touch ends any touch still tracked, as if it had been cancelled.
  if (active_) cancelled();
  if (!core_->frontLayer()) return;
  auto active = std::make_shared<Active>();
  active->start = location;
  active->last = location;
  active->layer = core_->frontLayer();
  const Node* target = hit(*active->layer, location);
  const Node* primaryNode = nullptr;
  for (const Node* node = target; node; node = node->parent) {
    noteEdgeScroll(*active, *node);
    for (const GestureHandler& gesture : node->interaction().gestures) {
      if (isPrimaryKind(gesture.kind)) {
        // The first node on the way up with any primary gesture owns the touch. Primary gestures
        // of its ancestors are ignored, even when that node is disabled.
        if (!primaryNode) primaryNode = node;
        if (node != primaryNode || !node->interaction().isEnabled) continue;
        // Handlers of one element recognise the touch together, each of its
        // own kind; of two of one kind the first takes it.
        const bool kindTaken =
            std::any_of(active->recognisers.begin(), active->recognisers.end(),
                        [&](const Recogniser& r) { return r.handler.kind == gesture.kind; });
        if (kindTaken) continue;
        Recogniser recogniser;
        recogniser.handler = gesture;
        active->recognisers.push_back(std::move(recogniser));
      } else if (gesture.kind == GestureHandler::Kind::drag && !active->drag &&
                 node->interaction().isEnabled) {
        active->drag = gesture;
        // The scroll view, if any, was met first on the walk outward, so the drag belongs to an
        // ancestor of it.
        active->dragAroundScroll = active->scroll != nullptr;
      } else if (gesture.kind == GestureHandler::Kind::scroll && !active->scroll) {
        active->scroll = const_cast<Node*>(node)->scrollView();
        if (active->scroll) {
          active->scrollState = active->scroll->state;
          active->scrollIdentity = active->scroll->identity;
          // A finger on moving content stops it.
          active->scrollState->stop();
          // The offset is read after stopping, so finger movement is measured from where the
          // content came to rest.
          active->scrollStart = active->scrollState->offset;
        }
      }
    }
  }
  if (!active->recognisers.empty()) {
    // primaryNode is set whenever recognisers exist, since only it adds them.
    active->primaryIdentity = primaryNode->identity;
    active->primaryFrame = primaryNode->frame;
  }
  active->selecting = std::any_of(active->recognisers.begin(), active->recognisers.end(),
                                  [](const Recogniser& r) { return r.handler.selectsAlongDrag; });
  // Edge scrolling applies only to touches that select text.
  if (!active->selecting) active->edgeScrolls.clear();
  active_ = active;
  for (std::size_t i = 0; i < active->recognisers.size(); ++i) startRecogniser(active, i);
}

void TouchTracker::startRecogniser(const std::shared_ptr<Active>& active, std::size_t index) {
  const GestureHandler handler = active->recognisers[index].handler;
  // The location equals the start, which a text touch handler reads as the touch going down.
  if (handler.textTouch) handler.textTouch(dragValue(*active, active->start));
  const bool timed = handler.kind == GestureHandler::Kind::longPress ||
                     handler.kind == GestureHandler::Kind::press;
  if (handler.pressingChanged && (handler.kind == GestureHandler::Kind::button || timed)) {
    handler.pressingChanged(true);
  }
  if (!timed) return;
  std::weak_ptr<Active> weak = active;
  // Fires once after minimumDuration. A long press runs its action here, not at the end. A press
  // only stops reporting pressing, and its end then does nothing. The index stays valid because
  // recognisers are never removed from a touch.
  active->recognisers[index].timer =
      MainQueue::shared().asyncAfter(handler.minimumDuration, [weak, index] {
        auto touch = weak.lock();
        if (!touch || touch->primaryCancelled) return;
        Recogniser& recogniser = touch->recognisers[index];
        if (recogniser.cancelled || recogniser.durationPassed) return;
        recogniser.durationPassed = true;
        const GestureHandler handler = recogniser.handler;
        if (handler.pressingChanged) handler.pressingChanged(false);
        if (handler.kind == GestureHandler::Kind::longPress && handler.action) handler.action();
      });
}

DragValue TouchTracker::dragValue(const Active& active, Point location) {
  return DragValue{active.start, location,
                   Size{location.x - active.start.x, location.y - active.start.y}};
}

// Marking the recogniser makes repeated cancels harmless. Pressing is released only for kinds that
// reported it and have not released it yet.
void TouchTracker::cancelRecogniser(Recogniser& recogniser) {
  if (recogniser.cancelled) return;
  recogniser.cancelled = true;
  recogniser.timer.cancel();
  const GestureHandler& handler = recogniser.handler;
  const bool pressing = handler.kind == GestureHandler::Kind::button ||
                        ((handler.kind == GestureHandler::Kind::longPress ||
                          handler.kind == GestureHandler::Kind::press) &&
                         !recogniser.durationPassed);
  if (pressing && handler.pressingChanged) handler.pressingChanged(false);
}

void TouchTracker::cancelPrimary(Active& active) {
  if (active.primaryCancelled) return;
  active.primaryCancelled = true;
  for (Recogniser& recogniser : active.recognisers) cancelRecogniser(recogniser);
}

// The checks run in priority order: an ongoing drag, then an ongoing scroll, then selecting, then
// whether a drag starts, then whether scrolling starts, and otherwise following the primary
// recognisers.
void TouchTracker::moved(Point location) {
  if (!active_) return;
  Active& active = *active_;
  active.last = location;
  const double dx = location.x - active.start.x;
  const double dy = location.y - active.start.y;
  if (active.dragging) {
    if (active.drag->dragChanged) active.drag->dragChanged(dragValue(active, location));
    return;
  }
  if (active.scrolling) {
    followWithScroll(active, location);
    return;
  }
  // A selecting touch never turns into a drag or a scroll; moves extend the selection and may
  // scroll at the edges.
  if (active.selecting && !active.primaryCancelled) {
    followPrimary(active, location);
    scrollAtEdges(*core_, active_);
    return;
  }
  if (startsDrag(active, location)) return;
  if (active.scroll) {
    const double along = active.scroll->axis == Axis::vertical ? std::abs(dy) : std::abs(dx);
    // Scrolling starts only when the content overflows and the move along the axis passes the
    // slop. The recursive call then handles this same move through the scrolling branch.
    if (along > kScrollSlop && active.scroll->maxOffset() > 0) {
      active.scrolling = true;
      active.scrollState->tracking = true;
      cancelPrimary(active);
      moved(location);
      return;
    }
  }
  if (active.primaryCancelled) return;
  followPrimary(active, location);
}

void TouchTracker::followPrimary(Active& active, Point location) {
  const double distance = std::hypot(location.x - active.start.x, location.y - active.start.y);
  for (Recogniser& recogniser : active.recognisers) {
    const GestureHandler& handler = recogniser.handler;
    // Past a handler's maximumDistance, a press will not run its action at the end, and a long
    // press is cancelled at once.
    if (distance > handler.maximumDistance) {
      recogniser.movedBeyondSlop = true;
      if (handler.kind == GestureHandler::Kind::longPress) cancelRecogniser(recogniser);
    }
    if (!recogniser.cancelled && handler.textTouch) handler.textTouch(dragValue(active, location));
  }
}

void TouchTracker::noteEdgeScroll(Active& active, const Node& node) {
  const ScrollNode* scroll = node.scrollView();
  if (!scroll) return;
  for (const Active::EdgeScroll& noted : active.edgeScrolls) {
    // The walk goes outward, so the first scroll view noted for an axis is the innermost one. Its
    // visible area is taken at touch start and stays fixed for the touch.
    if (noted.axis == scroll->axis) return;  // an inner one of that axis scrolls
  }
  active.edgeScrolls.push_back(
      {scroll->identity, scroll->state, scroll->visibleRect(), scroll->axis});
}

void TouchTracker::scrollAtEdges(GraphCore& core, const std::shared_ptr<Active>& active) {
  const ScheduledWork& pending = active->edgeStep;
  // At most one step is pending at a time.
  if (pending.isValid() && !pending.hasRun() && !pending.isCancelled()) return;
  const auto atEdge = [&](const Active::EdgeScroll& edge) {
    return edgeSpeed(edge.visible, edge.axis, active->last) != 0;
  };
  // No step is scheduled while the touch is inside every noted area.
  if (std::none_of(active->edgeScrolls.begin(), active->edgeScrolls.end(), atEdge)) return;
  std::weak_ptr<GraphCore> graph = weakOf(core);
  std::weak_ptr<Active> weak = active;
  active->edgeStep = MainQueue::shared().asyncAfter(kEdgeFrame, [graph, weak] {
    auto alive = graph.lock();
    auto touch = weak.lock();
    if (!alive || !touch || touch->primaryCancelled) return;
    // The selection first takes in what the last step brought under the touch.
    if (!(touch->last == touch->start)) followPrimary(*touch, touch->last);
    bool moved = false;
    for (const Active::EdgeScroll& edge : touch->edgeScrolls) {
      const double speed = edgeSpeed(edge.visible, edge.axis, touch->last);
      if (speed != 0)
        moved = scrollBy(*alive, edge.identity, edge.state, speed * kEdgeFrame) || moved;
    }
    // Steps chain while any scroll view still moves, and stop once none can or when the touch ends
    // and cancels the pending step.
    if (moved) scrollAtEdges(*alive, touch);
  });
}

// The target offset is the start offset minus the finger's movement; scrollBy gets the difference
// from the current offset. For example, with start 200 and the finger 50 points up, the target is
// 250; at a current 230 it scrolls by 20.
void TouchTracker::followWithScroll(Active& active, Point location) {
  ScrollState& state = *active.scrollState;
  const bool vertical = state.axis == Axis::vertical;
  const double start = vertical ? active.scrollStart.y : active.scrollStart.x;
  const double moved = vertical ? location.y - active.start.y : location.x - active.start.x;
  active.samples.emplace_back(MainQueue::shared().now(), vertical ? location.y : location.x);
  // Only the eight newest samples are kept for the release speed.
  if (active.samples.size() > 8) active.samples.erase(active.samples.begin());
  scrollBy(*core_, active.scrollIdentity, active.scrollState, start - moved - state.along());
}

bool TouchTracker::startsDrag(Active& active, Point location) {
  const double dx = location.x - active.start.x;
  const double dy = location.y - active.start.y;
  // A drag around a scroll view leaves moves along its axis to it.
  if (active.drag && active.dragAroundScroll && active.scroll) {
    const bool vertical = active.scroll->axis == Axis::vertical;
    const double along = vertical ? std::abs(dy) : std::abs(dx);
    const double acrossMove = vertical ? std::abs(dx) : std::abs(dy);
    const bool atStart = active.scrollState->along() <= 0;
    const bool towardsStart = (vertical ? dy : dx) > 0;
    // At the start of its content, pulling further goes to the drag (a sheet).
    if (along > acrossMove && !(atStart && towardsStart)) active.drag.reset();
  }
  if (!active.drag) return false;
  bool starts = false;
  if (active.drag->dragAxis) {
    const bool horizontal = *active.drag->dragAxis == Axis::horizontal;
    const double along = horizontal ? std::abs(dx) : std::abs(dy);
    const double acrossMove = horizontal ? std::abs(dy) : std::abs(dx);
    // An axis drag that moves mostly across its axis, by at least its minimum distance, is dropped
    // for the rest of the touch.
    if (acrossMove > along && acrossMove >= active.drag->minimumDistance) {
      active.drag.reset();
      return false;
    }
    starts = along >= active.drag->minimumDistance;
  } else {
    // measuresEachAxis compares the larger single-axis move; for a move of (6, 8) that is 8 rather
    // than 10.
    const double distance =
        active.drag->measuresEachAxis ? std::max(std::abs(dx), std::abs(dy)) : std::hypot(dx, dy);
    starts = distance >= active.drag->minimumDistance;
  }
  if (!starts) return false;
  active.dragging = true;
  // A started drag cancels the primary recognisers and reports its first change at once.
  cancelPrimary(active);
  if (active.drag->dragChanged) active.drag->dragChanged(dragValue(active, location));
  return true;
}

void TouchTracker::ended(Point location) {
  if (!active_) return;
  // The end point counts as a final move, so a quick flick can still start a drag or a scroll.
  if (!(location == active_->last)) moved(location);
  auto active = active_;
  // active_ is cleared before any callback runs; the local pointer keeps the state alive for the
  // callbacks.
  active_.reset();
  active->edgeStep.cancel();
  if (active->dragging) {
    if (active->drag->dragEnded) active->drag->dragEnded(dragValue(*active, location));
    return;
  }
  if (active->scrolling) {
    endScrolling(*active);
    return;
  }
  if (active->primaryCancelled) return;
  for (Recogniser& recogniser : active->recognisers) endRecogniser(*active, recogniser, location);
}

void TouchTracker::endRecogniser(Active& active, Recogniser& recogniser, Point location) {
  if (recogniser.cancelled) return;
  recogniser.timer.cancel();
  const GestureHandler handler = recogniser.handler;
  switch (handler.kind) {
    case GestureHandler::Kind::button:
      if (handler.pressingChanged) handler.pressingChanged(false);
      // A button fires only if the touch ends inside the frame its node had when the touch began.
      if (active.primaryFrame.contains(location) && handler.action) handler.action();
      break;
    case GestureHandler::Kind::longPress:
      if (!recogniser.durationPassed && handler.pressingChanged) handler.pressingChanged(false);
      break;
    case GestureHandler::Kind::press:
      if (recogniser.durationPassed) break;
      if (handler.pressingChanged) handler.pressingChanged(false);
      if (!recogniser.movedBeyondSlop && handler.action) handler.action();
      break;
    case GestureHandler::Kind::tap: {
      const double now = MainQueue::shared().now();
      if (handler.count <= 1) {
        if (handler.action) handler.action();
      } else if (lastTapIdentity_ == active.primaryIdentity &&
                 now - lastTapTime_ <= kDoubleTapInterval) {
        lastTapIdentity_ = 0;
        if (handler.action) handler.action();
      } else {
        lastTapIdentity_ = active.primaryIdentity;
        lastTapTime_ = now;
      }
      break;
    }
    case GestureHandler::Kind::toggle:
    case GestureHandler::Kind::textInput:
      if (handler.action) handler.action();
      break;
    case GestureHandler::Kind::drag:
    case GestureHandler::Kind::scroll:
      break;
  }
}

// The speed over the last tenth of a second, if the finger was still moving.
void TouchTracker::endScrolling(Active& active) {
  // Walks back from the newest sample until the pair spans at least 0.05 seconds and uses that
  // pair's speed. For example, y 340 at 0.95 s and y 300 at 1.00 s give a velocity of +800. A last
  // sample older than 0.1 seconds means the finger had stopped, so the velocity is 0.
  ScrollState& state = *active.scrollState;
  state.tracking = false;
  double velocity = 0;
  if (active.samples.size() >= 2) {
    const auto& last = active.samples.back();
    for (auto it = active.samples.rbegin() + 1; it != active.samples.rend(); ++it) {
      const double dt = last.first - it->first;
      if (dt <= 0) continue;
      // Content moves against the finger.
      velocity = -(last.second - it->second) / dt;
      if (dt >= 0.05) break;
    }
    if (MainQueue::shared().now() - last.first > 0.1) velocity = 0;
  }
  decelerate(*core_, active.scrollIdentity, active.scrollState, velocity);
  // The scroll node is redrawn after the touch ends.
  core_->invalidateNode(active.scrollIdentity);
}

bool TouchTracker::scrollWheel(Point location, double dx, double dy) {
  const NodePtr layer = core_->frontLayer();
  if (!layer) return false;
  // The innermost scroll view under the point that can move on its axis takes the wheel delta as
  // is. If none can, the event is not handled.
  for (const Node* node = hit(*layer, location); node; node = node->parent) {
    const ScrollNode* scroll = node->scrollView();
    if (!scroll) continue;
    const double delta = scroll->axis == Axis::vertical ? dy : dx;
    if (delta == 0 || scroll->maxOffset() <= 0) continue;
    scroll->state->stop();
    scrollBy(*core_, scroll->identity, scroll->state, delta);
    return true;
  }
  return false;
}

// Ends without running any actions: a scroll still gets its release speed, and a drag ends at the
// last point seen.
void TouchTracker::cancelled() {
  if (!active_) return;
  auto active = active_;
  active_.reset();
  active->edgeStep.cancel();
  if (active->scrolling) endScrolling(*active);
  cancelPrimary(*active);
  if (active->dragging && active->drag->dragEnded)
    active->drag->dragEnded(dragValue(*active, active->last));
}

}  // namespace tz::ui::detail

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "dispatch/main_queue.h"
#include "swiftui/environment.h"
#include "swiftui/node.h"
#include "swiftui/view.h"

namespace tz::ui {

namespace detail {
class GraphCore;
class TouchTracker;
}  // namespace detail

// What an update changed on screen, in root coordinates: everything, or the
// content of scroll views moved (the picture inside `clip` shifted by `by`)
// and a few areas to draw again after the move.
struct GraphDamage {
  struct Move {
    Rect clip;
    Point by;
    bool opaqueBelow = false;  // an opaque plain fill lies beneath the content
  };
  bool everything = true;
  std::vector<Move> moves;
  std::vector<Rect> areas;
};

// Runs a view: evaluates the bodies, keeps the state of every identity, lays
// the result out on a screen and hands touches to the gestures. A change of
// state or of an observed object schedules one update on the main queue
// (several changes before it runs make one update). Main queue only.
class ViewGraph {
 public:
  // `appeared`: whether the views start on screen (onAppear runs at once).
  explicit ViewGraph(View root, Size screenSize = {390, 844},
                     EdgeInsets safeAreaInsets = {47, 0, 34, 0}, bool appeared = true);
  ~ViewGraph();
  ViewGraph(const ViewGraph&) = delete;
  ViewGraph& operator=(const ViewGraph&) = delete;

  void setRoot(View root);
  void setScreenSize(Size size);
  Size screenSize() const;
  void setSafeAreaInsets(EdgeInsets insets);
  EdgeInsets safeAreaInsets() const;
  void setColorScheme(ColorScheme scheme);
  // The environment given to the root view.
  void setEnvironment(EnvironmentValues environment);
  const EnvironmentValues& environment() const;

  // Evaluates every body and lays out now, then runs the actions it
  // triggered (onAppear, onChange, onPreferenceChange ...). Updates scheduled
  // by state changes evaluate only the changed components and what is below.
  void update();
  bool needsUpdate() const;
  // Runs the scheduled update now, if there is one.
  void updateIfNeeded();
  // The root's size for an offer (the last update's views).
  Size sizeThatFits(const ProposedSize& proposal) const;
  // Schedules an update on the main queue.
  void setNeedsUpdate();
  // How many updates ran.
  std::uint64_t updateCount() const;
  // Called after every update (the host redraws).
  void setDidUpdate(std::function<void()> action);
  // Called with an area (root coordinates) that changed without an update
  // (a caret's blink): the host redraws it.
  void setRedrawArea(std::function<void(const Rect&)> action);
  // What the last update changed on screen.
  const GraphDamage& lastDamage() const;
  // Where nodes animating at any time since `time` are drawn then and now
  // (root coordinates).
  std::vector<Rect> animatingAreasSince(double time) const;

  // The laid-out root. Valid until the next update.
  const Node& root() const;
  // The root and then each presented sheet, cover or alert, frontmost last.
  const std::vector<NodePtr>& layers() const;

  // Whether the views are on screen: hiding runs every onDisappear, showing
  // again runs the onAppear actions (state is kept).
  void setAppeared(bool appeared);

  // Touches in root coordinates, handed to the frontmost layer.
  void touchBegan(Point location);
  void touchMoved(Point location);
  void touchEnded(Point location);
  void touchCancelled();
  // The node a touch at `location` lands on, or nothing.
  const Node* hitTest(Point location) const;
  // A wheel or touchpad scroll at `location` (positive `dy` moves the
  // content up): the innermost scroll view there along a moved axis scrolls.
  // False when no scroll view takes it.
  bool scrollWheel(Point location, double dx, double dy);

  // A key for the focused text input, or the text whose selection is newer;
  // true when handled.
  bool keyPressed(const KeyEvent& event);
  // The focused text input's caret shows at once and blinks on from now.
  void showCaret();
  // Whether a text input has the focus or a text has a selection.
  bool wantsKeyboard() const;

 private:
  std::shared_ptr<detail::GraphCore> core_;
  std::unique_ptr<detail::TouchTracker> touches_;
};

}  // namespace tz::ui

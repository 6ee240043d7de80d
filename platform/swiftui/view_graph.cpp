/*
 * Wraps a shared GraphCore, which holds the root view, screen metrics, environment and laid-out
 * layers, together with a TouchTracker built on that same core. Setters store into the core and
 * schedule an update. Setters that can change what bodies produce also mark every body for
 * evaluation. Queries read the core's last results, and input events pass straight to the tracker.
 */
#include "swiftui/view_graph.h"

#include "dispatch/main_queue.h"
#include "swiftui/detail/graph_core.h"
#include "swiftui/detail/touch_tracker.h"

namespace tz::ui {

ViewGraph::ViewGraph(View root, Size screenSize, EdgeInsets safeAreaInsets, bool appeared)
    : core_(std::make_shared<detail::GraphCore>()) {
  core_->root = std::move(root);
  core_->visible = appeared;
  core_->screenSize = screenSize;
  core_->safeAreaInsets = safeAreaInsets;
  // The core's fields are filled in before the tracker is made and the first update runs, so that
  // update sees the given root, size, insets and visibility.
  touches_ = std::make_unique<detail::TouchTracker>(core_);
  core_->update();
}

ViewGraph::~ViewGraph() {
  // The tracker is released first, then appearance is switched off and layers and storages are
  // cleared. Because the core is a shared pointer, clearing them here drops the nodes and state
  // even if another owner keeps the core alive.
  touches_.reset();
  core_->setAppeared(false);
  core_->layers.clear();
  core_->storages.clear();
}

void ViewGraph::setRoot(View root) {
  core_->root = std::move(root);
  // A new root or environment can change the result of every body, so the next update must
  // evaluate all of them, not only the changed components.
  core_->evaluateAllNext();
  core_->setNeedsUpdate();
}

void ViewGraph::setScreenSize(Size size) {
  core_->screenSize = size;
  core_->setNeedsUpdate();
}
Size ViewGraph::screenSize() const { return core_->screenSize; }

void ViewGraph::setSafeAreaInsets(EdgeInsets insets) {
  core_->safeAreaInsets = insets;
  core_->setNeedsUpdate();
}
EdgeInsets ViewGraph::safeAreaInsets() const { return core_->safeAreaInsets; }

void ViewGraph::setColorScheme(ColorScheme scheme) {
  core_->rootEnvironment.colorScheme = scheme;
  core_->evaluateAllNext();
  core_->setNeedsUpdate();
}

void ViewGraph::setEnvironment(EnvironmentValues environment) {
  core_->rootEnvironment = std::move(environment);
  core_->evaluateAllNext();
  core_->setNeedsUpdate();
}
const EnvironmentValues& ViewGraph::environment() const { return core_->rootEnvironment; }

// Passes true to the core, while updateIfNeeded and the constructor call update without an
// argument.
void ViewGraph::update() { core_->update(true); }
bool ViewGraph::needsUpdate() const { return core_->needsUpdate(); }
void ViewGraph::updateIfNeeded() {
  if (core_->needsUpdate()) core_->update();
}
Size ViewGraph::sizeThatFits(const ProposedSize& proposal) const {
  // Reads the front layer, so layers must not be empty.
  return core_->layers.front()->sizeThatFits(proposal);
}
void ViewGraph::setNeedsUpdate() { core_->setNeedsUpdate(); }
std::uint64_t ViewGraph::updateCount() const { return core_->updateCount; }
void ViewGraph::setDidUpdate(std::function<void()> action) { core_->didUpdate = std::move(action); }
void ViewGraph::setRedrawArea(std::function<void(const Rect&)> action) {
  core_->redrawArea = std::move(action);
}
const GraphDamage& ViewGraph::lastDamage() const { return core_->damage; }

std::vector<Rect> ViewGraph::animatingAreasSince(double time) const {
  // The main queue's clock supplies the current time that the earlier time is compared with.
  return core_->animatingAreasSince(time, MainQueue::shared().now());
}

const Node& ViewGraph::root() const { return *core_->layers.front(); }
const std::vector<NodePtr>& ViewGraph::layers() const { return core_->layers; }

void ViewGraph::setAppeared(bool appeared) { core_->setAppeared(appeared); }

void ViewGraph::touchBegan(Point location) { touches_->began(location); }
void ViewGraph::touchMoved(Point location) { touches_->moved(location); }
void ViewGraph::touchEnded(Point location) { touches_->ended(location); }
void ViewGraph::touchCancelled() { touches_->cancelled(); }
const Node* ViewGraph::hitTest(Point location) const { return touches_->hitTest(location); }
bool ViewGraph::scrollWheel(Point location, double dx, double dy) {
  return touches_->scrollWheel(location, dx, dy);
}

}  // namespace tz::ui

/*
 * Turns change notices into updates of a view tree and of what must be redrawn. The invalidate
 * calls record dirty, touched or scrolled identities under a mutex, along with the withAnimation
 * transaction of the calling thread, and scheduleUpdate posts a single update onto the main queue.
 * update takes the pending changes and remembers the last picture. It starts a generation and
 * builds the root and each presented layer. It then animates nodes, keeps leaving sheets and
 * exiting views on screen while they move away, collects preferences, drops storages that this
 * generation did not reach, and works out the damage. Deferred actions and didUpdate run only
 * after the tree is consistent, and 60 fps ticks report the areas that animating nodes cover
 * between frames.
 */
#include "swiftui/detail/graph_core.h"

#include <algorithm>
#include <cmath>

#include "dispatch/main_queue.h"
#include "dispatch/weak_guard.h"
#include "foundation/diagnostics.h"
#include "swiftui/detail/layout_nodes.h"
#include "swiftui/detail/scroll_damage.h"
#include "swiftui/detail/sheets.h"
#include "swiftui/detail/update_damage.h"

namespace tz::ui::detail {

namespace {

// The identity the root view is built under; each presented layer is built under its
// presentation's identity instead.
constexpr std::uint64_t kRootIdentity = 0x5eed;

}  // namespace

// A reused subtree registers nothing while it is built, so its record is replayed. Its storages
// get the current generation so sweepStorages keeps them, and its presentations and preference
// handlers are listed again, through every child record. Only storages still in the map are
// marked.
void GraphCore::revive(Builder& builder, const std::shared_ptr<BuildRecord>& record) {
  for (std::uint64_t identity : record->storages) {
    if (auto found = storages.find(identity); found != storages.end())
      found->second.generation = generation;
  }
  // Taken by value: each replayed presentation is re-tagged with the layer being built, and its
  // bodies count as not evaluated, because they were reused.
  for (Presentation presentation : record->presentations) {
    presentation.ancestorEvaluated = false;
    presentation.sourceLayer = builder.layer;
    presentations.push_back(std::move(presentation));
  }
  for (const PreferenceHandler& handler : record->preferenceHandlers)
    preferenceHandlers.push_back(handler);
  for (const auto& child : record->children) revive(builder, child);
}

// A full rebuild; the transaction is recorded so the rebuilt tree animates under it.
void GraphCore::setNeedsUpdate() {
  {
    std::lock_guard lock(dirtyMutex_);
    rebuildAll_ = true;
    pendingTransactions_.everythingChanged(transactionAnimationSlot());
  }
  scheduleUpdate();
}

// A touched identity has its components rebuilt (see collectRebuilds) without its bodies being
// evaluated.
void GraphCore::invalidateNode(std::uint64_t identity) {
  {
    std::lock_guard lock(dirtyMutex_);
    touched_.insert(identity);
    pendingTransactions_.nodeChanged(identity, transactionAnimationSlot());
  }
  scheduleUpdate();
}

// The identity is marked as scrolled first, and invalidateNode then also marks it as touched.
// takePendingChanges checks every touched identity against the scrolled set.
void GraphCore::invalidateScrolled(std::uint64_t identity) {
  {
    std::lock_guard lock(dirtyMutex_);
    scrolled_.insert(identity);
    pendingTransactions_.scrolled(identity, transactionAnimationSlot());
  }
  invalidateNode(identity);
}

// needsUpdate_ is set on every call, but the exchange lets only the first call post work until the
// posted block runs. The block clears scheduled_ before updating, so a change made during that
// update can post again. If an update already ran in the meantime, needsUpdate_ is false and the
// block does nothing.
void GraphCore::scheduleUpdate() {
  needsUpdate_ = true;
  if (scheduled_.exchange(true)) return;
  MainQueue::shared().async(guardWeak(*this, [](GraphCore& graph) {
    graph.scheduled_ = false;
    if (graph.needsUpdate_) graph.update();
  }));
}

// withAnimation sets this slot around its body, and the invalidate calls made on the same thread
// read it, so each change is tagged with the transaction it was made in.
std::optional<Animation>& transactionAnimationSlot() {
  thread_local std::optional<Animation> animation;
  return animation;
}

// A state change: the component's body is evaluated again in the next update.
void GraphCore::invalidate(std::uint64_t identity) {
  {
    std::lock_guard lock(dirtyMutex_);
    dirty_.insert(identity);
    pendingTransactions_.stateChanged(identity, transactionAnimationSlot());
  }
  scheduleUpdate();
}

// The components around a changed one are built again (their other
// children reused); their bodies are not evaluated.
void GraphCore::collectRebuilds() {
  // Walks up from each changed or touched identity through the parent component of each storage.
  // The insert stops the walk once it reaches an identity that is already collected. For example,
  // with 7 → 3 → 0, starting at 7 gives {7, 3}; a second start at 9 whose parent is 3 adds 9 and
  // stops at 3. An identity without a storage is kept, but the walk ends there.
  rebuild_.clear();
  std::vector<std::uint64_t> starts(evaluating_.begin(), evaluating_.end());
  starts.insert(starts.end(), touched_.begin(), touched_.end());
  touched_.clear();
  for (std::uint64_t identity : starts) {
    while (identity != 0 && rebuild_.insert(identity).second) {
      auto found = storages.find(identity);
      if (found == storages.end()) break;
      identity = found->second.component;
    }
  }
}

// What an update takes from before it: the transactions its changes were
// made in, and what was on screen.
struct GraphCore::Before {
  // The pending transactions, moved out of the graph so that changes made during the update start
  // a fresh set.
  UpdateTransactions transactions;
  // An update that only moves scroll views may be shown by moving pixels.
  std::vector<ScrollSnapshot> scrolling;
  // What was drawn before, to find what the update changed.
  bool compares = false;
  std::vector<PaintedNode> painted;
};

void GraphCore::update(bool evaluateAll) {
  // A nested call only leaves flags. runDeferredWork sees needsUpdate_ and schedules another
  // update.
  if (updating_) {
    if (evaluateAll) evaluateAll_ = true;
    needsUpdate_ = true;
    return;
  }
  updating_ = true;
  // A body that throws ends the update; the graph stays usable and the next
  // update evaluates everything again.
  struct Reset {
    GraphCore& graph;
    ~Reset() {
      // After a normal run updating_ is already false, so the reset below happens only when a body
      // threw.
      if (!graph.updating_) return;
      graph.updating_ = false;
      graph.activeBuilder = nullptr;
      graph.evaluateAll_ = true;
      graph.rebuildAll_ = true;
    }
  } reset{*this};
  // Cleared before the changes are taken, so any change made from here on marks the graph for
  // another update.
  needsUpdate_ = false;
  if (evaluateAll) evaluateAll_ = true;
  Before before = takePendingChanges();
  rememberDrawing(before);
  startGeneration();
  const std::vector<NodePtr> previous = buildLayers();
  // Nothing leaves animated without an animation, of a change or of a node.
  const bool mayExitAnimated = before.transactions.animated() || treeAnimates_ || !exiting_.empty();
  applyAnimations(before.transactions);
  // Leaving layers are added to `layers` here. keepExitingViews skips layers that take no touches,
  // so they are not searched for exiting views.
  keepLeavingLayers(previous, before.transactions);
  if (mayExitAnimated) keepExitingViews(previous, before.transactions);
  collectPreferences();
  // Runs after collectPreferences, which stamps the handler storages with this generation so they
  // survive.
  sweepStorages();
  // Runs last, because it needs to know whether layers are leaving or views are exiting.
  computeDamage(before);
  updating_ = false;
  // The start of the interval the next animation tick reports damage for.
  lastFrameTime_ = MainQueue::shared().now();
  runDeferredWork();
}

GraphCore::Before GraphCore::takePendingChanges() {
  Before before;
  std::lock_guard lock(dirtyMutex_);
  // A scroll-only update: nothing evaluated, rebuilt, animated or leaving, at least one scroll,
  // and only the root layer.
  bool onlyScrolled = !evaluateAll_ && !rebuildAll_ && dirty_.empty() &&
                      !pendingTransactions_.animated() && !scrolled_.empty() &&
                      layers.size() == 1 && leaving_.empty() && exiting_.empty();
  // Any touched identity that did not also scroll makes this an ordinary update.
  for (std::uint64_t identity : touched_) onlyScrolled = onlyScrolled && scrolled_.count(identity);
  if (onlyScrolled) before.scrolling = snapshotScrolls(*layers.front(), scrolled_);
  scrolled_.clear();
  // After the swap, dirty_ holds the last update's evaluating set, so it is cleared; evaluating_
  // now holds this update's state changes.
  evaluating_.swap(dirty_);
  dirty_.clear();
  before.transactions = std::move(pendingTransactions_);
  pendingTransactions_ = UpdateTransactions();
  // Evaluating everything implies rebuilding everything.
  if (evaluateAll_) rebuildAll_ = true;
  collectRebuilds();
  return before;
}

// Evaluating everything (a new root, scheme or environment) changes what
// colours resolve to: all is drawn again.
void GraphCore::rememberDrawing(Before& before) {
  // A before-and-after comparison only makes sense for a single layer with nothing leaving or
  // exiting, and only when colours do not all resolve anew.
  before.compares = !evaluateAll_ && layers.size() == 1 && leaving_.empty() && exiting_.empty();
  // The last update's picture, unless it was not worked out or the layer
  // changed since.
  std::vector<PaintedNode> last = std::move(lastPainted_);
  lastPainted_.clear();
  // The saved picture is used only if it was made from this very layer node; otherwise the current
  // layer is walked again before it is replaced.
  const bool current = lastPaintedLayer_ && !layers.empty() && lastPaintedLayer_ == layers.front();
  // Both the saved picture and its layer are forgotten, so a stale picture is never reused by a
  // later update.
  lastPaintedLayer_.reset();
  if (!before.compares) return;
  before.painted = current ? std::move(last) : paintedNodes(layers.front());
}

void GraphCore::startGeneration() {
  // The views spliced in by the last update are taken out first, so the children lists reused by
  // this build do not contain them. keepExitingViews puts back those that are still moving.
  takeOutExitingViews();
  ++generation;
  ++updateCount;
  // These lists are refilled as the tree is built or revived. Clearing them drops anything left
  // over from an earlier update.
  deferred.clear();
  preferenceHandlers.clear();
  presentations.clear();
  oneShotAnimations.clear();
}

namespace {

// A root smaller than its area sits in the middle of it.
void layOutInSafeArea(const NodePtr& node, Size screenSize, const EdgeInsets& insets) {
  // The safe area as a rect. For example, a 390 × 844 screen with insets of 47 at the top and 34
  // at the bottom gives (0, 47, 390, 763), and a 200 × 100 root is placed at (95, 378.5).
  const Rect area(insets.left, insets.top, screenSize.width - insets.horizontal(),
                  screenSize.height - insets.vertical());
  const Size size = node->sizeThatFits(ProposedSize::of(area.size));
  const Rect frame(alignedOrigin(area, size, Alignment::center()), size);
  node->place(frame, childSafeArea(area, insets, frame));
}

// Sheets and covers alike; only alerts are not sheets.
bool isSheet(const Presentation& p) { return p.kind != Presentation::Kind::alert; }

// A layer presents one sheet or cover at a time: a second is refused. The
// one already on screen keeps its place; otherwise the first asked for.
class SheetChoice {
 public:
  explicit SheetChoice(const std::vector<NodePtr>& layers) {
    for (const NodePtr& layer : layers) {
      // Leaving layers have hit testing turned off, so a layer that is going away does not hold
      // its place.
      if (layer->interaction().allowsHitTesting) onScreen_.insert(layer->identity);
    }
  }

  // Whether `presentations[i]` is shown.
  bool admits(const std::vector<Presentation>& presentations, std::size_t i) {
    const Presentation& presentation = presentations[i];
    // Alerts are never refused.
    if (!isSheet(presentation)) return true;
    // One slot per source layer. The first sheet from that layer claims it.
    auto [slot, first] = chosen_.emplace(presentation.sourceLayer, presentation.identity);
    if (first) {
      // On the first claim, a later sheet from the same layer that is on screen takes the slot, if
      // the claimant is not on screen. For example, [A new, B on screen] admits B and refuses A;
      // if neither is on screen, A stays.
      for (std::size_t j = i + 1; j < presentations.size(); ++j) {
        const Presentation& other = presentations[j];
        if (isSheet(other) && other.sourceLayer == presentation.sourceLayer &&
            onScreen_.count(other.identity) && !onScreen_.count(presentation.identity))
          slot->second = other.identity;
      }
    }
    return slot->second == presentation.identity;
  }

 private:
  std::unordered_set<std::uint64_t> onScreen_;
  std::unordered_map<std::size_t, std::uint64_t> chosen_;
};

// The sheet layout gets the screen, the insets, and a way to mark a sheet node changed while it is
// dragged.
SheetHost sheetHost(GraphCore& graph) {
  // Answers false once the graph is gone (the guard's empty answer).
  return SheetHost{graph.screenSize, graph.safeAreaInsets,
                   guardWeak(graph, [](GraphCore& alive, std::uint64_t identity) {
                     alive.invalidateNode(identity);
                     return true;
                   })};
}

}  // namespace

// Builds and lays out the root and then each presented layer; they replace
// the last update's layers, which it returns.
std::vector<NodePtr> GraphCore::buildLayers() {
  // Every layer is built with one builder, whose fields are reset for each presentation.
  Builder builder(*this);
  builder.environment = rootEnvironment;
  BuildRecord rootRecord;
  // Collects what the root's build registers, so that a later rebuild can revive it.
  builder.record = &rootRecord;
  // Exposed while building; it is cleared below, or by Reset when a body throws.
  activeBuilder = &builder;
  std::vector<NodePtr> built;
  NodePtr main = builder.buildSingle(root, kRootIdentity);
  layOutInSafeArea(main, screenSize, safeAreaInsets);
  built.push_back(main);
  std::vector<Presentation> shown = buildPresentations(builder, built);
  activeBuilder = nullptr;
  std::vector<NodePtr> previous = std::move(layers);
  layers = std::move(built);
  layerSources_.clear();
  // Both the old and the new presentations are listed. A layer that just went away still maps to
  // its source component, which keepLeavingLayers needs for its animation. New entries overwrite
  // old ones with the same identity.
  for (const auto* list : {&layerPresentations, &shown}) {
    for (const Presentation& presentation : *list)
      layerSources_[presentation.identity] = presentation.sourceComponent;
  }
  layerPresentations = std::move(shown);
  // These flags are cleared only after a build that succeeded. When a body throws they stay set,
  // and Reset sets them as well.
  evaluateAll_ = false;
  rebuildAll_ = false;
  evaluating_.clear();
  rebuild_.clear();
  return previous;
}

// Presentations may present again; the list grows while it is walked.
std::vector<Presentation> GraphCore::buildPresentations(Builder& builder,
                                                        std::vector<NodePtr>& built) {
  // Chosen against the last update's layers, which are still in `layers` at this point.
  SheetChoice choice(layers);
  std::vector<Presentation> shown;
  // Indexed, and each entry copied, because building a presentation can append to `presentations`
  // and move its storage.
  for (std::size_t i = 0; i < presentations.size(); ++i) {
    const Presentation presentation = presentations[i];
    if (!choice.admits(presentations, i)) {
      reportMisuse("tz::ui", "a sheet is already presented; the new one is refused");
      // The refused sheet's dismiss runs after the update, resetting whatever asked for it to be
      // shown.
      defer(presentation.dismiss);
      continue;
    }
    built.push_back(buildPresentation(builder, presentation, built.size()));
    shown.push_back(presentation);
  }
  return shown;
}

NodePtr GraphCore::buildPresentation(Builder& builder, const Presentation& presentation,
                                     std::size_t layerIndex) {
  // Each layer starts at the top of its own tree: its environment is the presenter's with its own
  // dismiss, there is no stack axis, component 0, and the layer index is its place in `built`.
  builder.environment = presentation.environment;
  builder.environment.dismiss = presentation.dismiss;
  builder.stackAxis.reset();
  builder.ancestorEvaluated = presentation.ancestorEvaluated;
  builder.component = 0;
  builder.layer = layerIndex;
  builder.presentation = presentation.identity;
  View content = presentation.content();
  std::shared_ptr<SheetState> sheet;
  // Only a sheet has drag state. A cover is laid out in the safe area like an alert.
  if (presentation.kind == Presentation::Kind::sheet)
    sheet = sheetState(builder, presentation.identity);
  if (presentation.kind != Presentation::Kind::alert)
    content = presentationContainer(content, presentation.kind, sheet, safeAreaInsets.bottom);
  NodePtr layer = builder.buildSingle(content, presentation.identity);
  if (sheet) {
    layOutSheet(sheetHost(*this), *layer, presentation, sheet);
  } else {
    layOutInSafeArea(layer, screenSize, safeAreaInsets);
  }
  // Sheets and covers come up from the bottom and go back down.
  if (presentation.kind != Presentation::Kind::alert)
    layer->motion.transition = Transition::move(Edge::bottom);
  return layer;
}

void GraphCore::computeDamage(const Before& before) {
  // When neither path below applies, the damage stays as GraphDamage{} leaves it.
  damage = GraphDamage{};
  const bool single = layers.size() == 1 && leaving_.empty() && exiting_.empty();
  if (!before.scrolling.empty() && single) {
    damage = scrollDamage(*layers.front(), before.scrolling, MainQueue::shared().now());
  }
  // The comparison runs only when the scroll path did not already narrow the damage.
  if (damage.everything && single && before.compares) {
    // The old picture's size is given as an estimate of how many nodes to expect.
    std::vector<PaintedNode> painted = paintedNodes(layers.front(), before.painted.size());
    damage = updateDamage(before.painted, painted, Rect(Point{}, screenSize));
    // Kept so that the next update's rememberDrawing can skip walking the tree again.
    lastPainted_ = std::move(painted);
    lastPaintedLayer_ = layers.front();
  }
}

void GraphCore::runDeferredWork() {
  std::vector<std::function<void()>> work;
  // Swapped out so that the actions run over a list that cannot change under the loop.
  work.swap(deferred);
  for (auto& action : work) action();
  if (didUpdate) didUpdate();
  // Changes made while updating (or by the deferred actions) update what
  // they touched, on the next turn.
  if (needsUpdate_) scheduleUpdate();
}

namespace {

// Post-order: the children's values are merged first, then the node's own entries replace theirs.
// The result at each node with a handler is stored in `wanted`.
PreferenceValues collect(Node& node, std::unordered_map<const Node*, PreferenceValues>& wanted) {
  PreferenceValues values;
  for (const NodePtr& child : node.children) values.merge(collect(*child, wanted));
  // A view's own value replaces what its content reported for that key.
  for (const PreferenceValues::Entry& entry : node.ownPreferences.entries()) values.put(entry);
  if (auto found = wanted.find(&node); found != wanted.end()) found->second = values;
  return values;
}

}  // namespace

void GraphCore::collectPreferences() {
  if (preferenceHandlers.empty()) return;
  std::unordered_map<const Node*, PreferenceValues> wanted;
  // Creates an empty entry for each node with a handler; collect fills in only these.
  for (const PreferenceHandler& handler : preferenceHandlers) wanted[handler.node];
  for (const NodePtr& layer : layers) collect(*layer, wanted);
  for (const PreferenceHandler& handler : preferenceHandlers) {
    const PreferenceValues::Entry* entry = wanted[handler.node].find(handler.key);
    const std::any current = entry ? entry->value : handler.defaultValue;
    // Stamping the generation keeps this storage from sweepStorages, even for a handler whose node
    // was reused.
    NodeStorage& storage = storages[handler.identity];
    storage.generation = generation;
    // The last value starts as the default, so a key that is absent, or equal to the default,
    // fires nothing in the first update.
    auto last = storage.shared<std::any>(kPreferenceValue, [&] { return handler.defaultValue; });
    if (handler.equal(*last, current)) continue;
    *last = current;
    auto action = handler.action;
    // Deferred, so the action runs after the update, when it may change state safely.
    defer([action, current] { action(current); });
  }
}

namespace {

// Where a view inserted with `transition` starts from (or a removed one goes).
void applyTransition(const Transition& transition, const Node& node, Size screen,
                     Node::Track& track) {
  switch (transition.kind) {
    case Transition::Kind::identity:
      break;
    case Transition::Kind::opacity:
      track.fromOpacity = 0;
      break;
    case Transition::Kind::move: {
      const Edge edge = transition.edge;
      // The node's far edge is placed at the screen's edge. For example, a frame spanning x 20 to
      // 120 moved from the leading edge gets dx = −120, so it starts at −100 to 0. From the
      // trailing edge its left side starts at the screen's width.
      const double dx = edge == Edge::leading    ? -node.frame.maxX()
                        : edge == Edge::trailing ? screen.width - node.frame.minX()
                                                 : 0;
      const double dy = edge == Edge::top      ? -node.frame.maxY()
                        : edge == Edge::bottom ? screen.height - node.frame.minY()
                                               : 0;
      track.fromFrame = node.frame.offsetBy(dx, dy);
      break;
    }
    case Transition::Kind::slide:
      // Slides always come in from the left, whatever the layout direction.
      track.fromFrame = node.frame.offsetBy(-node.frame.maxX(), 0);
      break;
    case Transition::Kind::scale: {
      const double s = transition.scale;
      // Scaled about the centre. For example, s = 0.5 on a 100 × 40 frame centred at (60, 30)
      // gives a 50 × 20 frame at (35, 20).
      const Size size{node.frame.width() * s, node.frame.height() * s};
      track.fromFrame = Rect(node.frame.midX() - size.width / 2,
                             node.frame.midY() - size.height / 2, size.width, size.height);
      break;
    }
  }
}

}  // namespace

// The entry of `identity`, holding what it showed before the running update.
GraphCore::ShownEntry& GraphCore::shownEntry(std::uint64_t identity, std::uint64_t update) {
  // The first call for an identity in an update moves last update's value into `last`. Later calls
  // in the same update return the same entry, and a new identity has existed = false.
  auto [slot, inserted] = shown_.try_emplace(identity);
  ShownEntry& entry = slot->second;
  if (entry.update != update) {
    entry.existed = !inserted;
    if (entry.existed) entry.last = entry.value;
    entry.update = update;
  }
  return entry;
}

void GraphCore::animateNode(Node& node, std::optional<Animation> inherited,
                            const std::optional<Animation>& outer,
                            const UpdateTransactions& transactions, double now) {
  // This becomes the outer animation for the children, so each level of changes can refine it.
  const std::optional<Animation> transaction = transactions.below(node.identity, outer);
  // A node's own animation modifier overrides the transaction for its whole subtree. It is noted
  // so treeAnimates_ can be worked out.
  if (node.motion.animation) {
    inherited = node.motion.animation;
    animated_.push_back(&node);
  }
  const std::optional<Animation>& animation = inherited ? inherited : transaction;
  std::optional<Node::Track> track;
  ShownEntry& shown = shownEntry(node.identity, updateCount);
  if (const Shown* old = shown.existed ? &shown.last : nullptr) {
    const bool moved = !(old->frame == node.frame) || old->opacity != node.effects.opacity ||
                       !(old->scale == node.effects.scale) ||
                       old->rotation != node.effects.rotation;
    // A change with an animation starts a new track from where the old one was drawn at `now`. The
    // probe rebuilds that drawn state, including any track still running.
    if (moved && animation) {
      // Where the node was shown, to start from there.
      Node probe;
      probe.frame = old->frame;
      probe.effects.opacity = old->opacity;
      probe.effects.scale = old->scale;
      probe.effects.rotation = old->rotation;
      probe.motion.track = old->track;
      track = Node::Track{probe.presentationFrame(now), probe.presentationOpacity(now),
                          now + animation->delay,       *animation,
                          probe.presentationScale(now), probe.presentationRotation(now)};
    } else if (!moved && old->track &&
               now < old->track->start + old->track->animation.totalDuration()) {
      track = old->track;
    }
  } else if (animation && node.motion.transition &&
             node.motion.transition->kind != Transition::Kind::identity) {
    track = Node::Track{node.frame, node.effects.opacity, now + animation->delay,
                        *animation, node.effects.scale,   node.effects.rotation};
    applyTransition(*node.motion.transition, node, screenSize, *track);
  }
  node.motion.track = track;
  // Tracks start after the delay, so the frames must last until the delay plus the full duration.
  if (track)
    animatingUntil_ = std::max(animatingUntil_, track->start + track->animation.totalDuration());
  shown.value = Shown{node.frame, node.effects.opacity, node.effects.scale, node.effects.rotation,
                      node.motion.track};
  for (const NodePtr& child : node.children)
    animateNode(*child, inherited, transaction, transactions, now);
}

std::optional<Animation> GraphCore::layerAnimation(const Node& layer,
                                                   const UpdateTransactions& transactions) const {
  // The root layer, and any layer not presented, takes the animation at the top of the tree.
  const auto source = layerSources_.find(layer.identity);
  if (source == layerSources_.end()) return transactions.atTop();
  // The components from the presenting one up to the top of its layer.
  std::vector<std::uint64_t> around;
  // Walks up through the parent component of each storage, stopping at 0, at an identity without a
  // storage, or at one already seen. For example, C → B → A gives [C, B, A].
  for (std::uint64_t component = source->second;
       component != 0 && std::find(around.begin(), around.end(), component) == around.end();) {
    around.push_back(component);
    const auto found = storages.find(component);
    component = found == storages.end() ? 0 : found->second.component;
  }
  std::optional<Animation> animation = transactions.atTop();
  // Applied top-down, A then B then C, so the nearest change sets the result.
  for (auto it = around.rbegin(); it != around.rend(); ++it)
    animation = transactions.below(*it, animation);
  return animation;
}

void GraphCore::applyAnimations(const UpdateTransactions& transactions) {
  const double now = MainQueue::shared().now();
  animated_.clear();
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const std::optional<Animation> outer = layerAnimation(*layers[i], transactions);
    // A new sheet or cover comes in animated even outside withAnimation.
    std::optional<Animation> start;
    // A layer that was not shown in the last update is new. Its shownEntry is fixed here, and
    // animateNode's call in the same update returns that same entry.
    if (i > 0 && !shownEntry(layers[i]->identity, updateCount).existed) {
      start = transactions.below(layers[i]->identity, outer)
                  .value_or(Animation::easeOut(kLayerDuration));
    }
    animateNode(*layers[i], start, outer, transactions, now);
  }
  // Identities no longer in the tree are forgotten.
  std::erase_if(shown_, [&](const auto& entry) { return entry.second.update != updateCount; });
  // An animation(_, value) animates the update in which the value changed.
  for (Node* node : oneShotAnimations) node->motion.animation.reset();
  oneShotAnimations.clear();
  treeAnimates_ = std::any_of(animated_.begin(), animated_.end(),
                              [](const Node* node) { return node->motion.animation.has_value(); });
  animated_.clear();
  // A track started in this update, or one still running, keeps the frames going.
  if (animatingUntil_ > now) scheduleAnimationTick();
}

// A sheet or cover that went away stays on top, out of reach of touches,
// while it moves down and out; then an update drops it.
void GraphCore::keepLeavingLayers(const std::vector<NodePtr>& previous,
                                  const UpdateTransactions& transactions) {
  const double now = MainQueue::shared().now();
  std::unordered_set<std::uint64_t> present;
  for (const NodePtr& layer : layers) present.insert(layer->identity);
  // Starts at 1, because the root layer never leaves.
  for (std::size_t i = 1; i < previous.size(); ++i) {
    const NodePtr& old = previous[i];
    // Skips a layer with no transition, one already leaving (touches are off), or one presented
    // again.
    if (!old->motion.transition || !old->interaction().allowsHitTesting ||
        present.count(old->identity))
      continue;
    const Animation animation =
        transactions.below(old->identity, layerAnimation(*old, transactions))
            .value_or(Animation::easeOut(kLayerDuration));
    // Taken from the drawn state before the frame is moved, so a layer that is still coming in
    // turns around smoothly.
    const Rect fromFrame = old->presentationFrame(now);
    const double fromOpacity = old->presentationOpacity(now);
    // Where the transition would bring it in from is where it goes.
    Node::Track away{old->frame, old->effects.opacity, now,
                     animation,  old->effects.scale,   old->effects.rotation};
    applyTransition(*old->motion.transition, *old, screenSize, away);
    // The layer's laid-out state becomes the transition's start, and the track runs there from the
    // current drawn state.
    old->frame = away.fromFrame;
    old->effects.opacity = away.fromOpacity;
    old->motion.track = Node::Track{fromFrame, fromOpacity,        now,
                                    animation, old->effects.scale, old->effects.rotation};
    old->mutableInteraction().allowsHitTesting = false;
    leaving_.push_back({old, now + animation.totalDuration()});
  }
  // Drops the layers whose time is up and those shown again.
  std::erase_if(leaving_, [&](const Leaving& leaving) {
    return leaving.until <= now || present.count(leaving.layer->identity) > 0;
  });
  for (const Leaving& leaving : leaving_) {
    // Each update puts the leaving layers back on top of the new ones.
    layers.push_back(leaving.layer);
    MainQueue::shared().asyncAfter(
        leaving.until - now, guardWeak(*this, [](GraphCore& graph) { graph.invalidateNode(0); }));
  }
  if (!leaving_.empty()) {
    for (const Leaving& leaving : leaving_)
      animatingUntil_ = std::max(animatingUntil_, leaving.until);
    scheduleAnimationTick();
  }
}

void GraphCore::takeOutExitingViews() {
  for (Exiting& exiting : exiting_) {
    if (!exiting.host) continue;
    // The node is removed from the children list of the host it was spliced into. That host may be
    // reused by the build that follows.
    std::erase(exiting.host->children, exiting.node);
    exiting.host = nullptr;
  }
}

// A view removed in an animated update, with a transition, moves to where
// the transition would bring it in from, on the clock, drawn over its old
// parent and out of reach of touches; then it goes.
void GraphCore::keepExitingViews(const std::vector<NodePtr>& previous,
                                 const UpdateTransactions& transactions) {
  const double now = MainQueue::shared().now();
  // Only layers that take touches count, so a view inside a leaving layer is never treated as
  // removed.
  std::unordered_map<std::uint64_t, Node*> current;
  for (const NodePtr& layer : layers) {
    if (!layer->interaction().allowsHitTesting) continue;
    forEachNode(*layer, [&](const Node& node) {
      current.emplace(node.identity, const_cast<Node*>(&node));
    });
  }
  // `transaction`: the animation of the changes at the node.
  std::function<void(Node&, std::optional<Animation>, const std::optional<Animation>&)> visit =
      [&](Node& node, std::optional<Animation> inherited,
          const std::optional<Animation>& transaction) {
        if (node.motion.animation) inherited = node.motion.animation;
        for (const NodePtr& child : node.children) {
          // The transaction at this child, given the changes above it.
          const std::optional<Animation> own = transactions.below(child->identity, transaction);
          const std::optional<Animation> animation =
              child->motion.animation ? child->motion.animation : (inherited ? inherited : own);
          // A child absent from every touchable layer of the new tree was removed in this update.
          const bool removed = !current.count(child->identity);
          if (removed && animation && child->motion.transition &&
              child->interaction().allowsHitTesting &&
              child->motion.transition->kind != Transition::Kind::identity) {
            // Taken from the drawn state before the frame is moved, so a view that was still
            // moving reverses from where it is.
            const Rect fromFrame = child->presentationFrame(now);
            const double fromOpacity = child->presentationOpacity(now);
            Node::Track away{child->frame, child->effects.opacity, now,
                             *animation,   child->effects.scale,   child->effects.rotation};
            applyTransition(*child->motion.transition, *child, screenSize, away);
            child->frame = away.fromFrame;
            child->effects.opacity = away.fromOpacity;
            child->motion.track =
                Node::Track{fromFrame,  fromOpacity,          now,
                            *animation, child->effects.scale, child->effects.rotation};
            child->mutableInteraction().allowsHitTesting = false;
            // Remembered with its old parent's identity. The host is found in the new tree below.
            exiting_.push_back(
                {child, node.identity, nullptr, now + animation->delay + animation->duration});
            continue;
          }
          // Only children still present are searched; a removed one without an exit takes its
          // subtree with it. Views already exiting were taken out at startGeneration, so this walk
          // does not find them again.
          if (!removed) visit(*child, inherited, own);
        }
      };
  for (const NodePtr& layer : previous) {
    if (!layer->interaction().allowsHitTesting) continue;
    visit(*layer, std::nullopt,
          transactions.below(layer->identity, layerAnimation(*layer, transactions)));
  }
  // An exiting view goes when its time is up, or when its parent no longer exists to draw it.
  std::erase_if(exiting_, [&](const Exiting& exiting) {
    return exiting.until <= now || !current.count(exiting.parentIdentity);
  });
  for (Exiting& exiting : exiting_) {
    exiting.host = current[exiting.parentIdentity];
    // Appended last, so it is drawn over its parent's other children.
    exiting.host->children.push_back(exiting.node);
    animatingUntil_ = std::max(animatingUntil_, exiting.until);
    MainQueue::shared().asyncAfter(
        exiting.until - now, guardWeak(*this, [](GraphCore& graph) { graph.invalidateNode(0); }));
  }
  if (!exiting_.empty()) scheduleAnimationTick();
}

NodePtr GraphCore::frontLayer() const {
  // The topmost layer that takes touches; leaving layers are skipped.
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    if ((*it)->interaction().allowsHitTesting) return *it;
  }
  return nullptr;
}

bool GraphCore::dismissFrontSheet() {
  const NodePtr front = frontLayer();
  // layers[i] goes with layerPresentations[i − 1], because layer 0 is the root.
  for (std::size_t i = 1; front && i < layers.size() && i - 1 < layerPresentations.size(); ++i) {
    if (layers[i] != front) continue;
    const Presentation& presentation = layerPresentations[i - 1];
    // Only a sheet with a dismiss action can be dismissed this way; covers and alerts answer
    // false.
    if (presentation.kind != Presentation::Kind::sheet || !presentation.dismiss) return false;
    // A copy is called, not a reference into layerPresentations.
    const auto dismiss = presentation.dismiss;
    dismiss();
    return true;
  }
  return false;
}

// While animations run, the host redraws at 60 frames a second.
void GraphCore::scheduleAnimationTick() {
  // At most one tick is pending at a time.
  if (tickScheduled_) return;
  tickScheduled_ = true;
  MainQueue::shared().asyncAfter(1.0 / 60, guardWeak(*this, [](GraphCore& graph) {
                                   graph.tickScheduled_ = false;
                                   // Off screen nothing is drawn; showing the graph again updates
                                   // it, which starts the frames again while animations last.
                                   if (!graph.visible) return;
                                   const double now = MainQueue::shared().now();
                                   // The damage covers where animating nodes were drawn at the
                                   // last frame and where they are now.
                                   graph.damage = graph.animationDamage(graph.lastFrameTime_, now);
                                   graph.lastFrameTime_ = now;
                                   if (graph.didUpdate) graph.didUpdate();
                                   // An endless animation whose node went away no longer keeps the
                                   // frames going (finite ones end by themselves).
                                   if (std::isinf(graph.animatingUntil_))
                                     graph.animatingUntil_ = graph.latestTrackEnd();
                                   if (MainQueue::shared().now() < graph.animatingUntil_)
                                     graph.scheduleAnimationTick();
                                 }));
}

double GraphCore::latestTrackEnd() const {
  // With no tracks the result is 0, which is always in the past.
  double end = 0;
  for (const NodePtr& layer : layers) {
    if (!layer) continue;
    forEachNode(*layer, [&end](const Node& node) {
      if (node.motion.track)
        end =
            std::max(end, node.motion.track->start + node.motion.track->animation.totalDuration());
    });
  }
  return end;
}

namespace {

// Turns and scales about their anchors, as drawn at time `t`.
AffineTransform drawnTransform(const Node& node, double t) {
  const Rect frame = node.presentationFrame(t);
  const Size scale = node.presentationScale(t);
  const double rotation = node.presentationRotation(t);
  AffineTransform result;
  if (rotation != 0) {
    // The anchor is a unit point in the frame. For example, (0.5, 0.5) on (0, 0, 100, 50) gives
    // (50, 25).
    const double ax = frame.minX() + node.effects.rotationAnchor.x * frame.width();
    const double ay = frame.minY() + node.effects.rotationAnchor.y * frame.height();
    result = AffineTransform::translation(-ax, -ay)
                 .concatenating(AffineTransform::rotation(rotation))
                 .concatenating(AffineTransform::translation(ax, ay));
  }
  // Scaling is applied after rotation, each about its own anchor.
  if (scale.width != 1 || scale.height != 1) {
    const double ax = frame.minX() + node.effects.scaleAnchor.x * frame.width();
    const double ay = frame.minY() + node.effects.scaleAnchor.y * frame.height();
    result =
        result.concatenating(AffineTransform::translation(-ax, -ay)
                                 .concatenating(AffineTransform::scale(scale.width, scale.height))
                                 .concatenating(AffineTransform::translation(ax, ay)));
  }
  return result;
}

Rect joined(const Rect& a, const Rect& b) {
  // Null or empty rects are ignored, so a child that draws nothing does not stretch the union.
  if (a.isNull() || a.isEmpty()) return b;
  if (b.isNull() || b.isEmpty()) return a;
  return a.unionWith(b);
}

// Where a node and its subtree paint at time `t`, in its parent's space.
Rect inkAt(const Node& node, double t) {
  // A hidden node, or one drawn fully transparent, paints nothing, and neither does its subtree.
  if (node.effects.hidden || !(node.presentationOpacity(t) > 0)) return Rect::null();
  const Rect frame = node.presentationFrame(t);
  Rect area = Rect::null();
  if (node.content) {
    // Padded by 1 plus the stroke width. For example, a stroke of 2 pads the frame by 3 on every
    // side.
    const double reach = 1 + std::max(0.0, node.content->strokeWidth());
    area = frame.insetBy(-reach, -reach);
  }
  for (const NodePtr& child : node.children) area = joined(area, inkAt(*child, t));
  if (area.isNull() || area.isEmpty()) return Rect::null();
  // The clip uses the frame padded by 1, matching the padding of the content.
  if (node.effects.clipsToBounds) area = area.intersection(frame.insetBy(-1, -1));
  // Blur spreads the ink by three radii. For example, a radius of 4 adds 12 on every side.
  if (node.effects.blurRadius > 0)
    area = area.insetBy(-3 * node.effects.blurRadius, -3 * node.effects.blurRadius);
  if (area.isNull() || area.isEmpty()) return Rect::null();
  // The result is in the parent's space, because the node's own scale and rotation are applied
  // last.
  return drawnTransform(node, t).apply(area);
}

}  // namespace

GraphDamage GraphCore::animationDamage(double from, double to) const {
  GraphDamage result;
  result.everything = false;
  std::function<void(const Node&, const AffineTransform&, const std::optional<Rect>&)> visit =
      [&](const Node& node, const AffineTransform& outer, const std::optional<Rect>& clip) {
        if (node.effects.hidden) return;
        // A node whose track was still running after `from` adds its whole subtree's ink at both
        // times, and nothing below it is visited.
        if (node.motion.track &&
            node.motion.track->start + node.motion.track->animation.totalDuration() > from) {
          for (const double t : {from, to}) {
            Rect area = inkAt(node, t);
            if (area.isNull() || area.isEmpty()) continue;
            area = outer.apply(area);
            if (clip) area = area.intersection(*clip);
            if (!area.isNull() && !area.isEmpty()) result.areas.push_back(area);
          }
          return;
        }
        // Otherwise the walk goes on below, in the node's transform at `to`, clipped by its bounds
        // when it clips.
        const AffineTransform inner = drawnTransform(node, to).concatenating(outer);
        std::optional<Rect> innerClip = clip;
        if (node.effects.clipsToBounds) {
          const Rect bounds = inner.apply(node.frame);
          innerClip = clip ? clip->intersection(bounds) : bounds;
        }
        for (const NodePtr& child : node.children) visit(*child, inner, innerClip);
      };
  for (const NodePtr& layer : layers) {
    if (layer) visit(*layer, AffineTransform(), std::nullopt);
  }
  return result;
}

std::vector<Rect> GraphCore::animatingAreasSince(double since, double now) const {
  // Nothing is animating after `since`, so nothing is walked.
  if (!(animatingUntil_ > since)) return {};
  return animationDamage(since, now).areas;
}

void GraphCore::sweepStorages() {
  for (auto it = storages.begin(); it != storages.end();) {
    // Storages reached by this update's build, revive or preferences are kept.
    if (it->second.generation == generation) {
      ++it;
      continue;
    }
    // onDisappear is deferred to after the update, and only for a view that had appeared.
    if (it->second.appeared && it->second.onDisappear) defer(it->second.onDisappear);
    it = storages.erase(it);
  }
}

Node* GraphCore::findExplicitId(const std::string& id) const {
  Node* found = nullptr;
  std::function<void(Node&)> visit = [&](Node& node) {
    // Stops at the first match, in pre-order.
    if (found) return;
    if (node.explicitId == id) {
      found = &node;
      return;
    }
    for (const NodePtr& child : node.children) visit(*child);
  };
  // The topmost layer is searched first, so a sheet's id wins over the same id below it.
  for (auto it = layers.rbegin(); it != layers.rend() && !found; ++it) visit(**it);
  return found;
}

void GraphCore::setAppeared(bool isVisible) {
  if (visible == isVisible) return;
  visible = isVisible;
  if (!isVisible) {
    // The actions are gathered first and run after the loop, so an action that changes the graph
    // does not alter `storages` while it is walked.
    std::vector<std::function<void()>> actions;
    for (auto& [identity, storage] : storages) {
      if (storage.appeared && storage.onDisappear) actions.push_back(storage.onDisappear);
      storage.appeared = false;
    }
    for (auto& action : actions) action();
  } else {
    // Showing again updates everything, which restarts frames for animations that are still
    // running.
    setNeedsUpdate();
  }
}

}  // namespace tz::ui::detail

namespace tz::ui {

void withAnimation(std::optional<Animation> animation, const std::function<void()>& body) {
  // The slot is saved and restored, so nested calls see their own animation and the outer one
  // comes back afterwards.
  const std::optional<Animation> saved = detail::transactionAnimationSlot();
  detail::transactionAnimationSlot() = animation;
  body();
  detail::transactionAnimationSlot() = saved;
}

}  // namespace tz::ui

#include "swiftui/detail/graph_core.h"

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

constexpr std::uint64_t kRootIdentity = 0x5eed;

}  // namespace

void Builder::build(const View& view, std::uint64_t identity, std::vector<NodePtr>& out) {
  view.build(*this, identity, out);
}

void Builder::buildList(const std::vector<View>& views, std::uint64_t parentIdentity,
                        std::vector<NodePtr>& out) {
  for (std::size_t i = 0; i < views.size(); ++i) {
    const std::uint64_t identity =
        combine(combine(parentIdentity, i), hashText(views[i].typeName()));
    views[i].build(*this, identity, out);
  }
}

NodePtr Builder::buildSingle(const View& view, std::uint64_t identity) {
  std::vector<NodePtr> nodes;
  view.build(*this, identity, nodes);
  if (nodes.size() == 1) return nodes.front();
  auto group = make<StackNode>(identity, nodes.empty() ? "EmptyView" : "Group", Axis::vertical,
                               Alignment::center(), 8.0, false);
  for (const NodePtr& node : nodes) adopt(*group, node);
  return group;
}

NodeStorage& Builder::storage(std::uint64_t identity) {
  NodeStorage& storage = graph.storages[identity];
  if (storage.generation != graph.generation) {
    storage.generation = graph.generation;
    if (record) record->storages.push_back(identity);
  }
  storage.component = component;
  return storage;
}

void Builder::addPresentation(Presentation presentation) {
  presentation.sourceLayer = layer;
  if (record) record->presentations.push_back(presentation);
  graph.presentations.push_back(std::move(presentation));
}

void Builder::addPreferenceHandler(PreferenceHandler handler) {
  if (record) record->preferenceHandlers.push_back(handler);
  graph.preferenceHandlers.push_back(std::move(handler));
}

BuildPoint BuildPoint::capture(Builder& builder) {
  BuildPoint point;
  point.environment = builder.environment;
  point.ancestorEvaluated = builder.ancestorEvaluated;
  point.component = builder.component;
  point.layer = builder.layer;
  if (builder.record) builder.record->children.push_back(point.record);
  return point;
}

void BuildPoint::enter(Builder& builder) const {
  builder.environment = environment;
  builder.stackAxis.reset();
  builder.ancestorEvaluated = ancestorEvaluated;
  builder.component = component;
  builder.layer = layer;
  record->clear();
  builder.record = record.get();
}

void buildComponent(Builder& builder, std::uint64_t identity, const std::string& typeName,
                    const std::function<View(Context&)>& body, std::vector<NodePtr>& out) {
  NodeStorage& storage = builder.storage(identity);
  const bool evaluate =
      builder.ancestorEvaluated || !storage.lastBody || builder.graph.mustEvaluate(identity);
  // Nothing inside changed: the last nodes stand, laid out as they were.
  if (!evaluate && storage.lastNode && storage.lastRecord && builder.graph.mayReuse(identity)) {
    NodePtr node = storage.lastNode;
    std::shared_ptr<BuildRecord> record = storage.lastRecord;
    if (builder.record) builder.record->children.push_back(record);
    builder.graph.revive(builder, record);
    node->parent = nullptr;
    out.push_back(node);
    return;
  }
  auto node = builder.make<Node>(identity, typeName);
  auto record = std::make_shared<BuildRecord>();
  if (builder.record) builder.record->children.push_back(record);
  Builder::Scope scope(builder);
  builder.component = identity;
  builder.record = record.get();
  std::shared_ptr<const View> content;
  if (evaluate) {
    for (auto& [key, observation] : storage.observations) observation.used = false;
    {
      Context context(identity, storage, builder.graph.shared_from_this(), builder.environment);
      content = std::make_shared<const View>(body(context));
    }
    // The storage may have moved while the body ran; look it up again.
    NodeStorage& after = builder.graph.storages[identity];
    std::erase_if(after.observations, [](const auto& entry) { return !entry.second.used; });
    after.lastBody = content;
    builder.ancestorEvaluated = true;
  } else {
    content = std::static_pointer_cast<const View>(storage.lastBody);
  }
  adopt(*node, builder.buildSingle(*content, combine(identity, 1)));
  NodeStorage& after = builder.graph.storages[identity];
  after.lastNode = node;
  after.lastRecord = record;
  out.push_back(node);
}

void GraphCore::revive(Builder& builder, const std::shared_ptr<BuildRecord>& record) {
  for (std::uint64_t identity : record->storages) {
    if (auto found = storages.find(identity); found != storages.end())
      found->second.generation = generation;
  }
  for (Presentation presentation : record->presentations) {
    presentation.ancestorEvaluated = false;
    presentation.sourceLayer = builder.layer;
    presentations.push_back(std::move(presentation));
  }
  for (const PreferenceHandler& handler : record->preferenceHandlers)
    preferenceHandlers.push_back(handler);
  for (const auto& child : record->children) revive(builder, child);
}

void GraphCore::setNeedsUpdate() {
  {
    std::lock_guard lock(dirtyMutex_);
    rebuildAll_ = true;
  }
  scheduleUpdate();
}

void GraphCore::invalidateNode(std::uint64_t identity) {
  {
    std::lock_guard lock(dirtyMutex_);
    touched_.insert(identity);
  }
  scheduleUpdate();
}

void GraphCore::invalidateScrolled(std::uint64_t identity) {
  {
    std::lock_guard lock(dirtyMutex_);
    scrolled_.insert(identity);
  }
  invalidateNode(identity);
}

void GraphCore::scheduleUpdate() {
  if (transactionAnimationSlot()) {
    std::lock_guard lock(dirtyMutex_);
    pendingAnimation_ = transactionAnimationSlot();
  }
  needsUpdate_ = true;
  if (scheduled_.exchange(true)) return;
  MainQueue::shared().async(guardWeak(*this, [](GraphCore& graph) {
    graph.scheduled_ = false;
    if (graph.needsUpdate_) graph.update();
  }));
}

std::optional<Animation>& transactionAnimationSlot() {
  thread_local std::optional<Animation> animation;
  return animation;
}

void GraphCore::invalidate(std::uint64_t identity) {
  {
    std::lock_guard lock(dirtyMutex_);
    dirty_.insert(identity);
  }
  scheduleUpdate();
}

// The components around a changed one are built again (their other
// children reused); their bodies are not evaluated.
void GraphCore::collectRebuilds() {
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

void GraphCore::update(bool evaluateAll) {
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
      if (!graph.updating_) return;
      graph.updating_ = false;
      graph.activeBuilder = nullptr;
      graph.evaluateAll_ = true;
      graph.rebuildAll_ = true;
    }
  } reset{*this};
  needsUpdate_ = false;
  if (evaluateAll) evaluateAll_ = true;
  std::optional<Animation> transaction;
  // An update that only moves scroll views may be shown by moving pixels.
  std::vector<ScrollSnapshot> scrolling;
  {
    std::lock_guard lock(dirtyMutex_);
    bool onlyScrolled = !evaluateAll_ && !rebuildAll_ && dirty_.empty() && !pendingAnimation_ &&
                        !scrolled_.empty() && layers.size() == 1 && leaving_.empty() &&
                        exiting_.empty();
    for (std::uint64_t identity : touched_)
      onlyScrolled = onlyScrolled && scrolled_.count(identity);
    if (onlyScrolled) scrolling = snapshotScrolls(*layers.front(), scrolled_);
    scrolled_.clear();
    evaluating_.swap(dirty_);
    dirty_.clear();
    transaction = pendingAnimation_;
    pendingAnimation_.reset();
    if (evaluateAll_) rebuildAll_ = true;
    collectRebuilds();
  }
  // What was drawn before, to find what the update changed. Evaluating
  // everything (a new root, scheme or environment) changes what colours
  // resolve to: all is drawn again.
  std::vector<PaintedNode> painted;
  const bool compares = !evaluateAll_ && layers.size() == 1 && leaving_.empty() && exiting_.empty();
  if (compares) painted = paintedNodes(layers.front());
  takeOutExitingViews();
  ++generation;
  ++updateCount;
  deferred.clear();
  preferenceHandlers.clear();
  presentations.clear();
  oneShotAnimations.clear();
  std::vector<NodePtr> built;

  Builder builder(*this);
  builder.environment = rootEnvironment;
  BuildRecord rootRecord;
  builder.record = &rootRecord;
  activeBuilder = &builder;

  const Rect safe(safeAreaInsets.left, safeAreaInsets.top,
                  screenSize.width - safeAreaInsets.horizontal(),
                  screenSize.height - safeAreaInsets.vertical());
  // A root smaller than its area sits in the middle of it.
  auto layOut = [](const NodePtr& node, const Rect& area, const EdgeInsets& insets) {
    const Size size = node->sizeThatFits(ProposedSize::of(area.size));
    const Rect frame(alignedOrigin(area, size, Alignment::center()), size);
    node->place(frame, childSafeArea(area, insets, frame));
  };

  std::vector<Presentation> shown;
  NodePtr main = builder.buildSingle(root, kRootIdentity);
  layOut(main, safe, safeAreaInsets);
  built.push_back(main);

  // Presentations may present again; the list grows while it is walked. A
  // layer presents one sheet or cover at a time: a second is refused.
  // The one already on screen keeps its place; otherwise the first asked for.
  std::unordered_set<std::uint64_t> onScreen;
  for (const NodePtr& layer : layers) {
    if (layer->allowsHitTesting) onScreen.insert(layer->identity);
  }
  std::unordered_map<std::size_t, std::uint64_t> chosen;
  auto isSheet = [](const Presentation& p) { return p.kind != Presentation::Kind::alert; };
  for (std::size_t i = 0; i < presentations.size(); ++i) {
    const Presentation presentation = presentations[i];
    if (isSheet(presentation)) {
      auto [slot, first] = chosen.emplace(presentation.sourceLayer, presentation.identity);
      if (first) {
        for (std::size_t j = i + 1; j < presentations.size(); ++j) {
          const Presentation& other = presentations[j];
          if (isSheet(other) && other.sourceLayer == presentation.sourceLayer &&
              onScreen.count(other.identity) && !onScreen.count(presentation.identity))
            slot->second = other.identity;
        }
      }
      if (slot->second != presentation.identity) {
        reportMisuse("tz::ui", "a sheet is already presented; the new one is refused");
        defer(presentation.dismiss);
        continue;
      }
    }
    builder.environment = presentation.environment;
    builder.environment.dismiss = presentation.dismiss;
    builder.stackAxis.reset();
    builder.ancestorEvaluated = presentation.ancestorEvaluated;
    builder.component = 0;
    builder.layer = built.size();
    builder.presentation = presentation.identity;
    View content = presentation.content();
    std::shared_ptr<SheetState> sheet;
    if (presentation.kind == Presentation::Kind::sheet)
      sheet = sheetState(builder, presentation.identity);
    if (presentation.kind != Presentation::Kind::alert)
      content = presentationContainer(content, presentation.kind, sheet);
    NodePtr layer = builder.buildSingle(content, presentation.identity);
    if (sheet) {
      layOutSheet(*this, *layer, presentation, sheet);
    } else {
      layOut(layer, safe, safeAreaInsets);
    }
    // Sheets and covers come up from the bottom and go back down.
    if (presentation.kind != Presentation::Kind::alert)
      layer->transition = Transition::move(Edge::bottom);
    built.push_back(layer);
    shown.push_back(presentation);
  }
  activeBuilder = nullptr;
  builder.presentation = 0;
  std::vector<NodePtr> previous = std::move(layers);
  layers = std::move(built);
  layerPresentations = std::move(shown);
  evaluateAll_ = false;
  rebuildAll_ = false;
  evaluating_.clear();
  rebuild_.clear();

  applyAnimations(transaction);
  keepLeavingLayers(previous, transaction);
  keepExitingViews(previous, transaction);
  collectPreferences();
  sweepStorages();
  damage = GraphDamage{};
  const bool single = layers.size() == 1 && leaving_.empty() && exiting_.empty();
  if (!scrolling.empty() && single) {
    damage = scrollDamage(*layers.front(), scrolling, MainQueue::shared().now());
  }
  if (damage.everything && single && compares) {
    damage = updateDamage(painted, paintedNodes(layers.front()), Rect(Point{}, screenSize));
  }
  updating_ = false;
  lastFrameTime_ = MainQueue::shared().now();

  std::vector<std::function<void()>> work;
  work.swap(deferred);
  for (auto& action : work) action();
  if (didUpdate) didUpdate();
  // Changes made while updating (or by the deferred actions) update what
  // they touched, on the next turn.
  if (needsUpdate_) scheduleUpdate();
}

namespace {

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
  for (const PreferenceHandler& handler : preferenceHandlers) wanted[handler.node];
  for (const NodePtr& layer : layers) collect(*layer, wanted);
  for (const PreferenceHandler& handler : preferenceHandlers) {
    const PreferenceValues::Entry* entry = wanted[handler.node].find(handler.key);
    const std::any current = entry ? entry->value : handler.defaultValue;
    NodeStorage& storage = storages[handler.identity];
    storage.generation = generation;
    auto last = storage.shared<std::any>(kPreferenceValue, [&] { return handler.defaultValue; });
    if (handler.equal(*last, current)) continue;
    *last = current;
    auto action = handler.action;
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
      track.fromFrame = node.frame.offsetBy(-node.frame.maxX(), 0);
      break;
    case Transition::Kind::scale: {
      const double s = transition.scale;
      const Size size{node.frame.width() * s, node.frame.height() * s};
      track.fromFrame = Rect(node.frame.midX() - size.width / 2,
                             node.frame.midY() - size.height / 2, size.width, size.height);
      break;
    }
  }
}

}  // namespace

void GraphCore::applyAnimations(std::optional<Animation> transaction) {
  const double now = MainQueue::shared().now();
  std::unordered_map<std::uint64_t, Shown> next;
  next.reserve(shown_.size());
  std::function<void(Node&, std::optional<Animation>)> visit = [&](Node& node,
                                                                   std::optional<Animation>
                                                                       inherited) {
    if (node.animation) inherited = node.animation;
    const std::optional<Animation> animation = inherited ? inherited : transaction;
    std::optional<Node::Track> track;
    auto previous = shown_.find(node.identity);
    if (previous != shown_.end()) {
      const Shown& old = previous->second;
      Node probe;
      probe.frame = old.frame;
      probe.opacity = old.opacity;
      probe.scale = old.scale;
      probe.rotation = old.rotation;
      probe.track = old.track;
      const bool moved = !(old.frame == node.frame) || old.opacity != node.opacity ||
                         !(old.scale == node.scale) || old.rotation != node.rotation;
      if (moved && animation) {
        track = Node::Track{probe.presentationFrame(now), probe.presentationOpacity(now),
                            now + animation->delay,       *animation,
                            probe.presentationScale(now), probe.presentationRotation(now)};
      } else if (!moved && old.track && probe.isAnimating(now)) {
        track = old.track;
      }
    } else if (animation && node.transition &&
               node.transition->kind != Transition::Kind::identity) {
      track = Node::Track{node.frame, node.opacity, now + animation->delay,
                          *animation, node.scale,   node.rotation};
      applyTransition(*node.transition, node, screenSize, *track);
    }
    node.track = track;
    if (track)
      animatingUntil_ = std::max(animatingUntil_, track->start + track->animation.totalDuration());
    next[node.identity] = Shown{node.frame, node.opacity, node.scale, node.rotation, node.track};
    for (const NodePtr& child : node.children) visit(*child, inherited);
  };
  for (std::size_t i = 0; i < layers.size(); ++i) {
    // A new sheet or cover comes in animated even outside withAnimation.
    std::optional<Animation> start;
    if (i > 0 && !shown_.count(layers[i]->identity))
      start = transaction.value_or(Animation::easeOut(kLayerDuration));
    visit(*layers[i], start);
  }
  shown_ = std::move(next);
  // An animation(_, value) animates the update in which the value changed.
  for (Node* node : oneShotAnimations) node->animation.reset();
  oneShotAnimations.clear();
  if (animatingUntil_ > now) scheduleAnimationTick();
}

// A sheet or cover that went away stays on top, out of reach of touches,
// while it moves down and out; then an update drops it.
void GraphCore::keepLeavingLayers(const std::vector<NodePtr>& previous,
                                  std::optional<Animation> transaction) {
  const double now = MainQueue::shared().now();
  std::unordered_set<std::uint64_t> present;
  for (const NodePtr& layer : layers) present.insert(layer->identity);
  for (std::size_t i = 1; i < previous.size(); ++i) {
    const NodePtr& old = previous[i];
    if (!old->transition || !old->allowsHitTesting || present.count(old->identity)) continue;
    const Animation animation = transaction.value_or(Animation::easeOut(kLayerDuration));
    const Rect fromFrame = old->presentationFrame(now);
    const double fromOpacity = old->presentationOpacity(now);
    // Where the transition would bring it in from is where it goes.
    Node::Track away{old->frame, old->opacity, now, animation, old->scale, old->rotation};
    applyTransition(*old->transition, *old, screenSize, away);
    old->frame = away.fromFrame;
    old->opacity = away.fromOpacity;
    old->track = Node::Track{fromFrame, fromOpacity, now, animation, old->scale, old->rotation};
    old->allowsHitTesting = false;
    leaving_.push_back({old, now + animation.totalDuration()});
  }
  std::erase_if(leaving_, [&](const Leaving& leaving) {
    return leaving.until <= now || present.count(leaving.layer->identity) > 0;
  });
  for (const Leaving& leaving : leaving_) {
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
    std::erase(exiting.host->children, exiting.node);
    exiting.host = nullptr;
  }
}

// A view removed in an animated update, with a transition, moves to where
// the transition would bring it in from, on the clock, drawn over its old
// parent and out of reach of touches; then it goes.
void GraphCore::keepExitingViews(const std::vector<NodePtr>& previous,
                                 std::optional<Animation> transaction) {
  const double now = MainQueue::shared().now();
  std::unordered_map<std::uint64_t, Node*> current;
  for (const NodePtr& layer : layers) {
    if (!layer->allowsHitTesting) continue;
    forEachNode(*layer, [&](const Node& node) {
      current.emplace(node.identity, const_cast<Node*>(&node));
    });
  }
  std::function<void(Node&, std::optional<Animation>)> visit =
      [&](Node& node, std::optional<Animation> inherited) {
        if (node.animation) inherited = node.animation;
        for (const NodePtr& child : node.children) {
          const std::optional<Animation> animation =
              child->animation ? child->animation : (inherited ? inherited : transaction);
          const bool removed = !current.count(child->identity);
          if (removed && animation && child->transition && child->allowsHitTesting &&
              child->transition->kind != Transition::Kind::identity) {
            const Rect fromFrame = child->presentationFrame(now);
            const double fromOpacity = child->presentationOpacity(now);
            Node::Track away{child->frame, child->opacity, now,
                             *animation,   child->scale,   child->rotation};
            applyTransition(*child->transition, *child, screenSize, away);
            child->frame = away.fromFrame;
            child->opacity = away.fromOpacity;
            child->track =
                Node::Track{fromFrame, fromOpacity, now, *animation, child->scale, child->rotation};
            child->allowsHitTesting = false;
            exiting_.push_back(
                {child, node.identity, nullptr, now + animation->delay + animation->duration});
            continue;
          }
          if (!removed) visit(*child, inherited);
        }
      };
  for (const NodePtr& layer : previous) {
    if (layer->allowsHitTesting) visit(*layer, std::nullopt);
  }
  std::erase_if(exiting_, [&](const Exiting& exiting) {
    return exiting.until <= now || !current.count(exiting.parentIdentity);
  });
  for (Exiting& exiting : exiting_) {
    exiting.host = current[exiting.parentIdentity];
    exiting.host->children.push_back(exiting.node);
    animatingUntil_ = std::max(animatingUntil_, exiting.until);
    MainQueue::shared().asyncAfter(
        exiting.until - now, guardWeak(*this, [](GraphCore& graph) { graph.invalidateNode(0); }));
  }
  if (!exiting_.empty()) scheduleAnimationTick();
}

NodePtr GraphCore::frontLayer() const {
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    if ((*it)->allowsHitTesting) return *it;
  }
  return nullptr;
}

bool GraphCore::dismissFrontSheet() {
  const NodePtr front = frontLayer();
  for (std::size_t i = 1; front && i < layers.size() && i - 1 < layerPresentations.size(); ++i) {
    if (layers[i] != front) continue;
    const Presentation& presentation = layerPresentations[i - 1];
    if (presentation.kind != Presentation::Kind::sheet || !presentation.dismiss) return false;
    const auto dismiss = presentation.dismiss;
    dismiss();
    return true;
  }
  return false;
}

// While animations run, the host redraws at 60 frames a second.
void GraphCore::scheduleAnimationTick() {
  if (tickScheduled_) return;
  tickScheduled_ = true;
  MainQueue::shared().asyncAfter(1.0 / 60, guardWeak(*this, [](GraphCore& graph) {
                                   graph.tickScheduled_ = false;
                                   // Off screen nothing is drawn; showing the graph again updates
                                   // it, which starts the frames again while animations last.
                                   if (!graph.visible) return;
                                   const double now = MainQueue::shared().now();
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
  double end = 0;
  for (const NodePtr& layer : layers) {
    if (!layer) continue;
    forEachNode(*layer, [&end](const Node& node) {
      if (node.track)
        end = std::max(end, node.track->start + node.track->animation.totalDuration());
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
    const double ax = frame.minX() + node.rotationAnchor.x * frame.width();
    const double ay = frame.minY() + node.rotationAnchor.y * frame.height();
    result = AffineTransform::translation(-ax, -ay)
                 .concatenating(AffineTransform::rotation(rotation))
                 .concatenating(AffineTransform::translation(ax, ay));
  }
  if (scale.width != 1 || scale.height != 1) {
    const double ax = frame.minX() + node.scaleAnchor.x * frame.width();
    const double ay = frame.minY() + node.scaleAnchor.y * frame.height();
    result =
        result.concatenating(AffineTransform::translation(-ax, -ay)
                                 .concatenating(AffineTransform::scale(scale.width, scale.height))
                                 .concatenating(AffineTransform::translation(ax, ay)));
  }
  return result;
}

Rect joined(const Rect& a, const Rect& b) {
  if (a.isNull() || a.isEmpty()) return b;
  if (b.isNull() || b.isEmpty()) return a;
  return a.unionWith(b);
}

// Where a node and its subtree paint at time `t`, in its parent's space.
Rect inkAt(const Node& node, double t) {
  if (node.hidden || !(node.presentationOpacity(t) > 0)) return Rect::null();
  const Rect frame = node.presentationFrame(t);
  Rect area = Rect::null();
  if (node.paintsContent()) {
    double reach = 1;
    if (node.stroke) reach += std::max(0.0, node.stroke->lineWidth);
    area = frame.insetBy(-reach, -reach);
  }
  for (const NodePtr& child : node.children) area = joined(area, inkAt(*child, t));
  if (area.isNull() || area.isEmpty()) return Rect::null();
  if (node.clipsToBounds) area = area.intersection(frame.insetBy(-1, -1));
  if (node.blurRadius > 0) area = area.insetBy(-3 * node.blurRadius, -3 * node.blurRadius);
  if (area.isNull() || area.isEmpty()) return Rect::null();
  return drawnTransform(node, t).apply(area);
}

}  // namespace

GraphDamage GraphCore::animationDamage(double from, double to) const {
  GraphDamage result;
  result.everything = false;
  std::function<void(const Node&, const AffineTransform&, const std::optional<Rect>&)> visit =
      [&](const Node& node, const AffineTransform& outer, const std::optional<Rect>& clip) {
        if (node.hidden) return;
        if (node.track && node.track->start + node.track->animation.totalDuration() > from) {
          for (const double t : {from, to}) {
            Rect area = inkAt(node, t);
            if (area.isNull() || area.isEmpty()) continue;
            area = outer.apply(area);
            if (clip) area = area.intersection(*clip);
            if (!area.isNull() && !area.isEmpty()) result.areas.push_back(area);
          }
          return;
        }
        const AffineTransform inner = drawnTransform(node, to).concatenating(outer);
        std::optional<Rect> innerClip = clip;
        if (node.clipsToBounds) {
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

std::vector<Rect> GraphCore::animatingAreas(double now) const {
  if (!(animatingUntil_ > lastFrameTime_)) return {};
  return animationDamage(lastFrameTime_, now).areas;
}

void GraphCore::sweepStorages() {
  for (auto it = storages.begin(); it != storages.end();) {
    if (it->second.generation == generation) {
      ++it;
      continue;
    }
    if (it->second.appeared && it->second.onDisappear) defer(it->second.onDisappear);
    it = storages.erase(it);
  }
}

Node* GraphCore::findExplicitId(const std::string& id) const {
  Node* found = nullptr;
  std::function<void(Node&)> visit = [&](Node& node) {
    if (found) return;
    if (node.explicitId == id) {
      found = &node;
      return;
    }
    for (const NodePtr& child : node.children) visit(*child);
  };
  for (auto it = layers.rbegin(); it != layers.rend() && !found; ++it) visit(**it);
  return found;
}

void GraphCore::setAppeared(bool isVisible) {
  if (visible == isVisible) return;
  visible = isVisible;
  if (!isVisible) {
    std::vector<std::function<void()>> actions;
    for (auto& [identity, storage] : storages) {
      if (storage.appeared && storage.onDisappear) actions.push_back(storage.onDisappear);
      storage.appeared = false;
    }
    for (auto& action : actions) action();
  } else {
    setNeedsUpdate();
  }
}

}  // namespace tz::ui::detail

namespace tz::ui {

void withAnimation(std::optional<Animation> animation, const std::function<void()>& body) {
  const std::optional<Animation> saved = detail::transactionAnimationSlot();
  detail::transactionAnimationSlot() = animation;
  body();
  detail::transactionAnimationSlot() = saved;
}

}  // namespace tz::ui

#include "swiftui/detail/graph_core.h"

#include "dispatch/main_queue.h"
#include "swiftui/detail/layout_nodes.h"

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
  storage.generation = graph.generation;
  return storage;
}

void buildComponent(Builder& builder, std::uint64_t identity, const std::string& typeName,
                    const std::function<View(Context&)>& body, std::vector<NodePtr>& out) {
  auto node = builder.make<Node>(identity, typeName);
  NodeStorage& storage = builder.storage(identity);
  Builder::Scope scope(builder);
  std::shared_ptr<const View> content;
  if (builder.ancestorEvaluated || !storage.lastBody || builder.graph.mustEvaluate(identity)) {
    for (auto& [key, observation] : storage.observations) observation.used = false;
    {
      Context context(identity, storage, builder.graph.shared_from_this(), builder.environment);
      content = std::make_shared<const View>(body(context));
    }
    // The storage may have moved while the body ran; look it up again.
    NodeStorage& after = builder.storage(identity);
    std::erase_if(after.observations, [](const auto& entry) { return !entry.second.used; });
    after.lastBody = content;
    builder.ancestorEvaluated = true;
  } else {
    content = std::static_pointer_cast<const View>(storage.lastBody);
  }
  adopt(*node, builder.buildSingle(*content, combine(identity, 1)));
  out.push_back(node);
}

void GraphCore::setNeedsUpdate() {
  needsUpdate_ = true;
  if (scheduled_.exchange(true)) return;
  std::weak_ptr<GraphCore> weak = weak_from_this();
  MainQueue::shared().async([weak] {
    auto graph = weak.lock();
    if (!graph) return;
    graph->scheduled_ = false;
    if (graph->needsUpdate_) graph->update();
  });
}

void GraphCore::invalidate(std::uint64_t identity) {
  {
    std::lock_guard lock(dirtyMutex_);
    dirty_.insert(identity);
  }
  setNeedsUpdate();
}

void GraphCore::update(bool evaluateAll) {
  if (updating_) {
    if (evaluateAll) evaluateAll_ = true;
    needsUpdate_ = true;
    return;
  }
  updating_ = true;
  needsUpdate_ = false;
  if (evaluateAll) evaluateAll_ = true;
  {
    std::lock_guard lock(dirtyMutex_);
    evaluating_.swap(dirty_);
    dirty_.clear();
  }
  ++generation;
  ++updateCount;
  deferred.clear();
  preferenceHandlers.clear();
  presentations.clear();
  std::vector<NodePtr> built;

  Builder builder(*this);
  builder.environment = rootEnvironment;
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

  NodePtr main = builder.buildSingle(root, kRootIdentity);
  layOut(main, safe, safeAreaInsets);
  built.push_back(main);

  // Presentations may present again; the list grows while it is walked.
  for (std::size_t i = 0; i < presentations.size(); ++i) {
    const Presentation presentation = presentations[i];
    builder.environment = presentation.environment;
    builder.environment.dismiss = presentation.dismiss;
    builder.stackAxis.reset();
    builder.ancestorEvaluated = presentation.ancestorEvaluated;
    View content = presentation.content();
    if (presentation.kind != Presentation::Kind::alert) {
      // Sheets and covers lie on the system background, which takes the touches.
      const Color background = Color::dynamic(Color::black(), Color::white());
      content = ZStack({View(background).ignoresSafeArea(), content})
                    .accessibilityIdentifier("presentation");
    }
    NodePtr layer = builder.buildSingle(content, presentation.identity);
    if (presentation.kind == Presentation::Kind::sheet) {
      const double top = safeAreaInsets.top + 10;
      layOut(layer, Rect(0, top, screenSize.width, screenSize.height - top - safeAreaInsets.bottom),
             EdgeInsets{0, 0, safeAreaInsets.bottom, 0});
    } else {
      layOut(layer, safe, safeAreaInsets);
    }
    built.push_back(layer);
  }
  activeBuilder = nullptr;
  layers = std::move(built);
  evaluateAll_ = false;
  evaluating_.clear();

  collectPreferences();
  sweepStorages();
  updating_ = false;

  std::vector<std::function<void()>> work;
  work.swap(deferred);
  for (auto& action : work) action();
  if (didUpdate) didUpdate();
  if (needsUpdate_) {
    needsUpdate_ = false;
    setNeedsUpdate();
  }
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

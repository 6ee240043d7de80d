/*
 * Turns views into nodes, giving each one an identity derived from its parent's identity, its
 * index and its type name, and keeps per-identity storage in the graph across builds. Components
 * and lazy rows remember their last body, node and build record. When no ancestor was evaluated
 * and nothing forces evaluation, the last node is reused and its record is handed to the graph to
 * revive. Each record collects the storages, presentations, preference handlers and child records
 * touched under it. BuildPoint captures the builder's state so that a build can resume later at
 * that place.
 */
#include "swiftui/detail/builder.h"

#include "swiftui/detail/graph_core.h"
#include "swiftui/detail/layout_nodes.h"

namespace tz::ui::detail {

void Builder::build(const View& view, std::uint64_t identity, std::vector<NodePtr>& out) {
  view.build(*this, identity, out);
}

void Builder::buildList(const std::vector<View>& views, std::uint64_t parentIdentity,
                        std::vector<NodePtr>& out) {
  for (std::size_t i = 0; i < views.size(); ++i) {
    // Index and type name both feed the identity. A view moved to another index, or replaced by
    // one of another type at the same index, gets a different identity and so a different storage
    // entry.
    const std::uint64_t identity =
        combine(combine(parentIdentity, i), hashText(views[i].typeName()));
    views[i].build(*this, identity, out);
  }
}

NodePtr Builder::buildSingle(const View& view, std::uint64_t identity) {
  std::vector<NodePtr> nodes;
  view.build(*this, identity, nodes);
  // Exactly one node is returned as it is. Zero or several nodes are wrapped in a vertical,
  // centred stack at the same identity, named "EmptyView" when empty and "Group" otherwise.
  if (nodes.size() == 1) return nodes.front();
  auto group = make<StackNode>(identity, nodes.empty() ? "EmptyView" : "Group", Axis::vertical,
                               Alignment::center(), 8.0, false);
  for (const NodePtr& node : nodes) adopt(*group, node);
  return group;
}

NodePtr Builder::buildOutsideStack(const View& view, std::uint64_t identity) {
  Scope scope(*this);
  stackAxis.reset();
  return buildSingle(view, identity);
}

NodeStorage& Builder::storage(std::uint64_t identity) {
  // operator[] creates a default storage the first time an identity is asked for.
  NodeStorage& storage = graph.storages[identity];
  // Only the first touch in a generation stamps the storage and lists it in the current record, so
  // no record lists a storage twice in one generation.
  if (storage.generation != graph.generation) {
    storage.generation = graph.generation;
    if (record) record->storages.push_back(identity);
  }
  // Overwritten on every touch, so the storage is tagged with the component that touched it last.
  storage.component = component;
  return storage;
}

void Builder::addPresentation(Presentation presentation) {
  // Stamped with the layer and component current at build time, and copied into the current record
  // as well as the graph's list.
  presentation.sourceLayer = layer;
  presentation.sourceComponent = component;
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
  point.generation = builder.graph.generation;
  point.component = builder.component;
  point.layer = builder.layer;
  // The point's record becomes a child of the current record now, so whatever is built later from
  // this point stays under the place where it was captured.
  if (builder.record) builder.record->children.push_back(point.record);
  return point;
}

void BuildPoint::enter(Builder& builder, bool keepRecord) const {
  builder.environment = environment;
  builder.stackAxis.reset();
  // Ancestor evaluation carries over only within the generation the point was captured in. After a
  // new generation, the resumed build may reuse nodes again.
  builder.ancestorEvaluated = ancestorEvaluated && generation == builder.graph.generation;
  builder.component = component;
  builder.layer = layer;
  // Unless kept, the record is emptied first, so a rebuild from this point replaces what the last
  // build recorded instead of adding to it.
  if (!keepRecord) record->clear();
  builder.record = record.get();
}

namespace {

// The last node built for a storage's identity, with what building it
// recorded replayed; null when there is none to reuse.
NodePtr reuseLastNode(Builder& builder, std::uint64_t identity, const NodeStorage& storage) {
  // Reuse needs a last node, its record and the graph's consent for this identity.
  if (!storage.lastNode || !storage.lastRecord || !builder.graph.mayReuse(identity)) return nullptr;
  NodePtr node = storage.lastNode;
  std::shared_ptr<BuildRecord> record = storage.lastRecord;
  if (builder.record) builder.record->children.push_back(record);
  builder.graph.revive(builder, record);
  // The parent is cleared so that the caller can adopt the node under its new parent.
  node->parent = nullptr;
  return node;
}

}  // namespace

void buildComponent(Builder& builder, std::uint64_t identity, const std::string& typeName,
                    const std::function<View(Context&)>& body, std::vector<NodePtr>& out) {
  NodeStorage& storage = builder.storage(identity);
  // Evaluate when an ancestor was evaluated, when there is no last body yet (first build), or when
  // the graph marks this identity.
  const bool evaluate =
      builder.ancestorEvaluated || !storage.lastBody || builder.graph.mustEvaluate(identity);
  // Nothing inside changed: the last nodes stand, laid out as they were.
  if (!evaluate) {
    // Reuse can still fail, for example when mayReuse refuses. The code then falls through and
    // builds fresh nodes from the last body without calling the body again.
    if (NodePtr node = reuseLastNode(builder, identity, storage)) {
      out.push_back(node);
      return;
    }
  }
  auto node = builder.make<Node>(identity, typeName);
  auto record = std::make_shared<BuildRecord>();
  if (builder.record) builder.record->children.push_back(record);
  Builder::Scope scope(builder);
  builder.component = identity;
  builder.record = record.get();
  std::shared_ptr<const View> content;
  if (evaluate) {
    // Observations not marked used during this run are erased below, so only those used by the
    // latest evaluation remain.
    for (auto& [key, observation] : storage.observations) observation.used = false;
    {
      // The context exists only while the body runs.
      Context context(identity, storage, builder.graph.shared_from_this(), builder.environment);
      content = std::make_shared<const View>(body(context));
    }
    // The storage may have moved while the body ran; look it up again.
    NodeStorage& after = builder.graph.storages[identity];
    std::erase_if(after.observations, [](const auto& entry) { return !entry.second.used; });
    after.lastBody = content;
    // Set inside this scope, so every component built below evaluates too.
    builder.ancestorEvaluated = true;
  } else {
    // Not evaluated here means lastBody is known to be set, because evaluation would have been
    // forced otherwise.
    content = std::static_pointer_cast<const View>(storage.lastBody);
  }
  // The content gets its own derived identity, apart from the component's storage.
  adopt(*node, builder.buildSingle(*content, combine(identity, 1)));
  // Saved only after the content is built, so the next build can reuse this node together with its
  // complete record.
  NodeStorage& after = builder.graph.storages[identity];
  after.lastNode = node;
  after.lastRecord = record;
  out.push_back(node);
}

NodePtr buildLazyRow(Builder& builder, const View& view, std::uint64_t identity) {
  // The row's own storage, apart from that of the view built at its identity.
  const std::uint64_t row = combine(identity, kLazyRowSalt);
  NodeStorage& storage = builder.storage(row);
  const auto last = std::static_pointer_cast<const View>(storage.lastBody);
  // A row is reused only when no ancestor was evaluated and sameAs matches its last view. Unlike a
  // component, it never asks the graph's mustEvaluate.
  if (!builder.ancestorEvaluated && last && last->sameAs(view)) {
    if (NodePtr node = reuseLastNode(builder, row, storage)) return node;
  }
  auto record = std::make_shared<BuildRecord>();
  if (builder.record) builder.record->children.push_back(record);
  NodePtr node;
  {
    Builder::Scope scope(builder);
    builder.component = row;
    builder.record = record.get();
    node = builder.buildSingle(view, identity);
  }
  NodeStorage& after = builder.graph.storages[row];
  // The view is copied so that the next build can compare against it.
  after.lastBody = std::make_shared<const View>(view);
  after.lastNode = node;
  after.lastRecord = record;
  return node;
}

}  // namespace tz::ui::detail

#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <vector>

#include "swiftui/detail/storage.h"
#include "swiftui/environment.h"
#include "swiftui/node.h"
#include "swiftui/view.h"

namespace tz::ui::detail {

inline std::uint64_t mix(std::uint64_t value) {
  value += 0x9e3779b97f4a7c15ULL;
  value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
  value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
  return value ^ (value >> 31);
}
inline std::uint64_t combine(std::uint64_t seed, std::uint64_t value) {
  return mix(seed ^ mix(value));
}

class GraphCore;
struct ListRowOptions;
struct Presentation;
struct PreferenceHandler;

// Turns views into nodes during one update, carrying the environment and
// the enclosing stack's axis down the tree.
class Builder {
 public:
  explicit Builder(GraphCore& graph) : graph(graph) {}

  GraphCore& graph;
  EnvironmentValues environment;
  std::optional<Axis> stackAxis;
  // True below a component whose body was evaluated in this update: the
  // components there may have new inputs and are evaluated too.
  bool ancestorEvaluated = false;
  // The component being built (0 at the top of a layer) and its record.
  std::uint64_t component = 0;
  BuildRecord* record = nullptr;
  // The layer being built: 0 the root, then each presentation.
  std::size_t layer = 0;
  // The options of the List row being built, set by its modifiers.
  ListRowOptions* listRow = nullptr;
  // The identity of the presentation whose layer is being built, or 0.
  std::uint64_t presentation = 0;

  void build(const View& view, std::uint64_t identity, std::vector<NodePtr>& out);
  // Children of a container: each gets an identity from its position and type.
  void buildList(const std::vector<View>& views, std::uint64_t parentIdentity,
                 std::vector<NodePtr>& out);
  // Exactly one node: several become an implicit vertical stack, none an empty node.
  NodePtr buildSingle(const View& view, std::uint64_t identity);
  // The same for a view that does not stand in the enclosing stack (a layer,
  // a mask, a scroll view's content): its spacers take no axis from it.
  NodePtr buildOutsideStack(const View& view, std::uint64_t identity);
  NodeStorage& storage(std::uint64_t identity);
  void addPresentation(Presentation presentation);
  void addPreferenceHandler(PreferenceHandler handler);

  template <typename T, typename... Args>
  std::shared_ptr<T> make(std::uint64_t identity, Args&&... args) {
    auto node = std::make_shared<T>(std::forward<Args>(args)...);
    node->identity = identity;
    node->graph = &graph;
    if (!environment.isEnabled) node->mutableInteraction().isEnabled = false;
    return node;
  }

  // Restores the environment and axis when it ends.
  class Scope {
   public:
    explicit Scope(Builder& builder)
        : builder_(builder),
          environment_(builder.environment),
          axis_(builder.stackAxis),
          evaluated_(builder.ancestorEvaluated),
          component_(builder.component),
          record_(builder.record) {}
    ~Scope() {
      builder_.environment = std::move(environment_);
      builder_.stackAxis = axis_;
      builder_.ancestorEvaluated = evaluated_;
      builder_.component = component_;
      builder_.record = record_;
    }

   private:
    Builder& builder_;
    EnvironmentValues environment_;
    std::optional<Axis> axis_;
    bool evaluated_;
    std::uint64_t component_;
    BuildRecord* record_;
  };
};

struct PreferenceHandler {
  Node* node = nullptr;
  std::uint64_t identity = 0;
  std::type_index key;
  std::any defaultValue;
  bool (*equal)(const std::any&, const std::any&) = nullptr;
  std::function<void(const std::any&)> action;
};

struct Presentation {
  enum class Kind { sheet, fullScreenCover, alert };
  Kind kind = Kind::sheet;
  std::uint64_t identity = 0;
  std::function<View()> content;
  std::function<void()> dismiss;
  EnvironmentValues environment;
  bool ancestorEvaluated = false;
  // The layer that presents it.
  std::size_t sourceLayer = 0;
  // The component that presents it (0 at the top of a layer).
  std::uint64_t sourceComponent = 0;
};

// What building a subtree left with the graph besides nodes: the storages it
// used, the presentations and preference handlers it registered, and the
// records of the components and lazily built content inside. A reused
// subtree replays it.
struct BuildRecord {
  std::vector<std::uint64_t> storages;
  std::vector<Presentation> presentations;
  std::vector<PreferenceHandler> preferenceHandlers;
  std::vector<std::shared_ptr<BuildRecord>> children;
  void clear() {
    storages.clear();
    presentations.clear();
    preferenceHandlers.clear();
    children.clear();
  }
};

// A row of a lazy stack, kept like a component: the last nodes built for it
// stand, laid out as they were, while its view is the same and nothing inside
// it changed; what changes inside builds it again.
NodePtr buildLazyRow(Builder& builder, const View& view, std::uint64_t identity);
constexpr std::uint64_t kLazyRowSalt = 0x1a2e0;

// Where a node that builds content while it is laid out (geometry readers,
// lazy stacks) builds it: the builder's state at the node's place in the tree.
struct BuildPoint {
  EnvironmentValues environment;
  // A body around was evaluated in the update that built the node (its
  // generation); in later updates nothing around it was.
  bool ancestorEvaluated = false;
  std::uint64_t generation = 0;
  std::uint64_t component = 0;
  std::size_t layer = 0;
  // What the content built last time recorded; part of the record around.
  std::shared_ptr<BuildRecord> record = std::make_shared<BuildRecord>();

  // Captures the builder's state and joins the record to the current one.
  static BuildPoint capture(Builder& builder);
  // Sets the builder up to build at this point (restored by the scope);
  // the record starts anew unless `keepRecord` (built again in the same
  // update, what was built before in it stays built).
  void enter(Builder& builder, bool keepRecord = false) const;
};

}  // namespace tz::ui::detail

#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "swiftui/detail/storage.h"
#include "swiftui/environment.h"
#include "swiftui/node.h"
#include "swiftui/state.h"
#include "swiftui/view.h"
#include "swiftui/view_graph.h"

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

// The animation of the running withAnimation() on this thread.
std::optional<Animation>& transactionAnimationSlot();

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

// Where a node that builds content while it is laid out (geometry readers,
// lazy stacks) builds it: the builder's state at the node's place in the tree.
struct BuildPoint {
  EnvironmentValues environment;
  bool ancestorEvaluated = false;
  std::uint64_t component = 0;
  std::size_t layer = 0;
  // What the content built last time recorded; part of the record around.
  std::shared_ptr<BuildRecord> record = std::make_shared<BuildRecord>();

  // Captures the builder's state and joins the record to the current one.
  static BuildPoint capture(Builder& builder);
  // Sets the builder up to build at this point (restored by the scope).
  void enter(Builder& builder) const;
};

// The state of a view graph: the root view, the storage of every identity,
// the laid-out layers and the pending work of an update.
class GraphCore : public UpdateSink, public std::enable_shared_from_this<GraphCore> {
 public:
  View root;
  Size screenSize;
  EdgeInsets safeAreaInsets;
  EnvironmentValues rootEnvironment;
  bool visible = true;

  // The laid-out tree: the root first, then presented sheets and alerts.
  std::vector<NodePtr> layers;
  std::unordered_map<std::uint64_t, NodeStorage> storages;
  std::uint64_t generation = 0;
  std::uint64_t updateCount = 0;

  // Collected while building, consumed at the end of an update.
  std::vector<std::function<void()>> deferred;
  std::vector<PreferenceHandler> preferenceHandlers;
  std::vector<Presentation> presentations;
  Builder* activeBuilder = nullptr;
  std::function<void()> didUpdate;

  // Schedules an update that builds every node again (bodies are
  // evaluated only where they changed).
  void setNeedsUpdate() override;
  void invalidate(std::uint64_t identity) override;
  // Schedules an update that builds again the component around `identity`
  // (a scroll view, a pressed button ...), without evaluating bodies.
  void invalidateNode(std::uint64_t identity);
  // Like invalidateNode, for a scroll view whose offset alone changed.
  void invalidateScrolled(std::uint64_t identity);
  // What the last update changed on screen.
  GraphDamage damage;
  // Whether the last node of this component can stand for it in this update.
  bool mayReuse(std::uint64_t identity) const {
    return !evaluateAll_ && !rebuildAll_ && rebuild_.count(identity) == 0;
  }
  // Replays what a reused subtree recorded when it was built.
  void revive(Builder& builder, const std::shared_ptr<BuildRecord>& record);
  // Animated values to forget after this update (animation(_, value)).
  std::vector<Node*> oneShotAnimations;
  bool needsUpdate() const { return needsUpdate_.load(); }
  // Evaluates the bodies of changed components (all of them when
  // `evaluateAll`), lays out and runs the deferred actions.
  void update(bool evaluateAll = false);
  // Makes the next update evaluate every body (root or environment changed).
  void evaluateAllNext() { evaluateAll_ = true; }
  // Whether the component's body is evaluated in the running update.
  bool mustEvaluate(std::uint64_t identity) const {
    return evaluateAll_ || evaluating_.count(identity) > 0;
  }
  // Runs `work` after the current update's layout (or at once outside one).
  void defer(std::function<void()> work) { deferred.push_back(std::move(work)); }

  // The frontmost layer that takes touches (sheets leaving do not).
  NodePtr frontLayer() const;
  // Dismisses the frontmost layer when it is a sheet; false otherwise.
  bool dismissFrontSheet();
  // The presentation of each layer after the root, as last built.
  std::vector<Presentation> layerPresentations;
  static constexpr double kLayerDuration = 0.35;

  // Nodes of the last update, for scrolling by identity.
  Node* findExplicitId(const std::string& id) const;
  void setAppeared(bool visible);
  // Where animating nodes were drawn at the last frame and are drawn now.
  std::vector<Rect> animatingAreas(double now) const;

 private:
  void collectPreferences();
  void sweepStorages();
  void applyAnimations(std::optional<Animation> transaction);
  void scheduleAnimationTick();
  // When the last animation of a node now in the tree ends (0 when none runs).
  double latestTrackEnd() const;
  // What animations changed on screen between two times: each animating
  // node's drawing then and now.
  GraphDamage animationDamage(double from, double to) const;

  struct Shown {
    Rect frame;
    double opacity = 1;
    Size scale{1, 1};
    double rotation = 0;
    std::optional<Node::Track> track;
  };
  std::unordered_map<std::uint64_t, Shown> shown_;
  double animatingUntil_ = 0;
  double lastFrameTime_ = 0;  // of the last update or animation frame
  bool tickScheduled_ = false;
  std::optional<Animation> pendingAnimation_;

  void collectRebuilds();
  void keepLeavingLayers(const std::vector<NodePtr>& previous,
                         std::optional<Animation> transaction);
  struct Leaving {
    NodePtr layer;
    double until = 0;
  };
  std::vector<Leaving> leaving_;
  // Views removed with a transition, kept in their parent's place while they
  // leave; taken out again at the start of each update.
  struct Exiting {
    NodePtr node;
    std::uint64_t parentIdentity = 0;
    Node* host = nullptr;
    double until = 0;
  };
  std::vector<Exiting> exiting_;
  void keepExitingViews(const std::vector<NodePtr>& previous, std::optional<Animation> transaction);
  void takeOutExitingViews();
  void scheduleUpdate();

  std::mutex dirtyMutex_;
  std::unordered_set<std::uint64_t> dirty_;
  std::unordered_set<std::uint64_t> touched_;
  std::unordered_set<std::uint64_t> scrolled_;
  std::unordered_set<std::uint64_t> rebuild_;
  bool rebuildAll_ = true;
  std::unordered_set<std::uint64_t> evaluating_;
  bool evaluateAll_ = true;
  std::atomic<bool> needsUpdate_{false};
  std::atomic<bool> scheduled_{false};
  bool updating_ = false;
};

}  // namespace tz::ui::detail

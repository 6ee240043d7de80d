#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "swiftui/detail/builder.h"
#include "swiftui/detail/storage.h"
#include "swiftui/detail/update_damage.h"
#include "swiftui/detail/update_transactions.h"
#include "swiftui/environment.h"
#include "swiftui/node.h"
#include "swiftui/state.h"
#include "swiftui/view.h"
#include "swiftui/view_graph.h"

namespace tz::ui::detail {

// The animation of the running withAnimation() on this thread.
std::optional<Animation>& transactionAnimationSlot();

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
  // Draws an area (root coordinates) again without an update: a caret's
  // blink. Set by the host.
  std::function<void(const Rect&)> redrawArea;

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
  // Where nodes animating at any time from `since` to `now` are drawn at
  // both times.
  std::vector<Rect> animatingAreasSince(double since, double now) const;

 private:
  // The phases of an update, in order.
  struct Before;
  Before takePendingChanges();
  void rememberDrawing(Before& before);
  void startGeneration();
  std::vector<NodePtr> buildLayers();
  std::vector<Presentation> buildPresentations(Builder& builder, std::vector<NodePtr>& built);
  NodePtr buildPresentation(Builder& builder, const Presentation& presentation,
                            std::size_t layerIndex);
  void computeDamage(const Before& before);
  void runDeferredWork();

  void collectPreferences();
  void sweepStorages();
  void applyAnimations(const UpdateTransactions& transactions);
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
  // Where a node was shown after the last update, and where it is now.
  struct ShownEntry {
    Shown value;
    Shown last;  // the value before the running update
    std::uint64_t update = 0;
    bool existed = false;  // shown before the running update
  };
  std::unordered_map<std::uint64_t, ShownEntry> shown_;
  // The entry of `identity` in the running update (`update`); `last` holds
  // what it showed before that update when it `existed`.
  ShownEntry& shownEntry(std::uint64_t identity, std::uint64_t update);
  // `outer` is the animation of the changes around the node.
  void animateNode(Node& node, std::optional<Animation> inherited,
                   const std::optional<Animation>& outer, const UpdateTransactions& transactions,
                   double now);
  // The animation of the changes around a layer (of the component that
  // presents it; of the top for the root).
  std::optional<Animation> layerAnimation(const Node& layer,
                                          const UpdateTransactions& transactions) const;
  // The presenting component of each layer built by this update or the last.
  std::unordered_map<std::uint64_t, std::uint64_t> layerSources_;
  // The nodes met with an animation of their own, and whether one of them
  // keeps it after the update (animation(_, value) animates one update).
  std::vector<Node*> animated_;
  bool treeAnimates_ = true;
  // What the root layer drew at the end of the last update, when it was
  // worked out then: the next update compares with it.
  std::vector<PaintedNode> lastPainted_;
  NodePtr lastPaintedLayer_;
  double animatingUntil_ = 0;
  double lastFrameTime_ = 0;  // of the last update or animation frame
  bool tickScheduled_ = false;
  // The transactions of the changes the next update takes.
  UpdateTransactions pendingTransactions_;

  void collectRebuilds();
  void keepLeavingLayers(const std::vector<NodePtr>& previous,
                         const UpdateTransactions& transactions);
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
  void keepExitingViews(const std::vector<NodePtr>& previous,
                        const UpdateTransactions& transactions);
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

/*
 * Checks the child-embedding helpers. embed and its container and closure forms attach a child
 * with the containment calls, and pin or place its view. Animated embed and removal hand a context
 * to a ViewControllerLayoutAnimator and complete on a later main-queue turn. detachFromParent
 * undoes an embed, and withTransitioningDelegate swaps a delegate for the length of a block.
 * RecordingChild logs each containment call with its view and parent state, and ManualAnimator
 * holds its completion until the test calls it.
 */
#include "utils/uikit/child_embedding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/utils/uikit/uikit_test_fixture.h"

namespace tz {
namespace {

using testing::expectRect;
using testing::UIKitHelpersTest;

// Records the containment calls it gets, with what its view knows then.
class RecordingChild : public UIViewController {
 public:
  // Holds a reference to the log, which must outlive the child; here it is the fixture's log_.
  explicit RecordingChild(std::vector<std::string>& log) : log_(log) {}
  // Logs after the base call, so the entry shows the state once the base handling has run.
  void willMoveToParent(UIViewController* parent) override {
    UIViewController::willMoveToParent(parent);
    log_.push_back(std::string("willMove ") + (parent ? "parent" : "none") + state());
  }
  void didMoveToParent(UIViewController* parent) override {
    UIViewController::didMoveToParent(parent);
    log_.push_back(std::string("didMove ") + (parent ? "parent" : "none") + state());
  }

 private:
  // Reports whether the loaded view has a superview and whether a parent is set; an unloaded view
  // counts as out.
  std::string state() const {
    auto view = viewIfLoaded();
    bool inTree = view && view->superview();
    bool isChild = parent() != nullptr;
    return std::string(inTree ? " [view in]" : " [view out]") + (isChild ? " [child]" : "");
  }
  std::vector<std::string>& log_;
};

// An animator that records its contexts and completes when told.
class ManualAnimator : public ViewControllerLayoutAnimator {
 public:
  // Never completes on its own; the test calls pending to finish the animation.
  void layout(const ViewControllerLayoutContext& context,
              std::function<void()> completion) override {
    contexts.push_back(context);
    pending = std::move(completion);
  }
  std::vector<ViewControllerLayoutContext> contexts;
  std::function<void()> pending;
};

class ChildEmbeddingTest : public UIKitHelpersTest {
 protected:
  std::vector<std::string> log_;
};

TEST_F(ChildEmbeddingTest, EmbedAttachesInOrderAndPinsTheView) {
  auto parent = std::make_shared<UIViewController>();
  parent->view()->setFrame({0, 0, 300, 500});
  // An existing subview, so the test shows the child's view is added on top, at the back of
  // subviews.
  parent->view()->addSubview(std::make_shared<UIView>());
  auto child = std::make_shared<RecordingChild>(log_);
  embed(*parent, child);

  // The platform's addChild also sends willMove, as containment always does.
  EXPECT_EQ(log_,
            (std::vector<std::string>{"willMove parent [view out]", "willMove parent [view in]",
                                      "didMove parent [view in] [child]"}));
  EXPECT_EQ(parent->children().back(), child);
  EXPECT_EQ(parent->view()->subviews().back(), child->view());
  EXPECT_FALSE(child->view()->translatesAutoresizingMaskIntoConstraints());
  parent->view()->layoutIfNeeded();
  expectRect(child->view()->frame(), {0, 0, 300, 500}, "pinned");
  // Resizing the parent shows the child's view is held by constraints, not a one-time frame.
  parent->view()->setFrame({0, 0, 200, 100});
  parent->view()->layoutIfNeeded();
  expectRect(child->view()->frame(), {0, 0, 200, 100}, "follows");
}

// The container form pins to the container's bounds, not the parent's view. The closure form calls
// its closure once with parent and child before addChild. embedWithLayout with an empty closure
// uses the parent's own view.
TEST_F(ChildEmbeddingTest, ContainerAndClosureForms) {
  auto parent = std::make_shared<UIViewController>();
  parent->view()->setFrame({0, 0, 300, 500});
  auto container = std::make_shared<UIView>(Rect{10, 20, 100, 50});
  parent->view()->addSubview(container);

  auto pinned = std::make_shared<UIViewController>();
  embedInContainer(*parent, pinned, container);
  parent->view()->layoutIfNeeded();
  EXPECT_EQ(pinned->view()->superview(), container);
  expectRect(pinned->view()->frame(), {0, 0, 100, 50}, "container");

  std::vector<std::string> calls;
  auto laidOut = std::make_shared<UIViewController>();
  embedInContainerWithLayout(*parent, laidOut, container,
                             [&](UIViewController& p, const std::shared_ptr<UIViewController>& c) {
                               calls.push_back(&p == parent.get() && c == laidOut ? "ok" : "bad");
                               EXPECT_EQ(c->parent(), nullptr);  // before addChild
                               c->view()->setFrame({1, 2, 3, 4});
                             });
  EXPECT_EQ(calls, std::vector<std::string>{"ok"});
  EXPECT_EQ(laidOut->view()->superview(), container);
  EXPECT_EQ(laidOut->parent(), parent);

  auto inRoot = std::make_shared<UIViewController>();
  embedWithLayout(*parent, inRoot, {});
  EXPECT_EQ(inRoot->view()->superview(), parent->view());
  // Three children: pinned, laidOut and inRoot.
  EXPECT_EQ(parent->children().size(), 3u);
}

// The animator gets one context once the child is fully attached. The child's view keeps its
// autoresizing mask, so placement is left to the animator. The completion runs only after the
// animator finishes and the queue turns.
TEST_F(ChildEmbeddingTest, AnimatedEmbedAttachesBeforeTheAnimatorAndCompletesLater) {
  auto parent = std::make_shared<UIViewController>();
  auto child = std::make_shared<RecordingChild>(log_);
  auto animator = std::make_shared<ManualAnimator>();
  bool completed = false;
  embedAnimated(*parent, child, animator, true, [&] { completed = true; });

  ASSERT_EQ(animator->contexts.size(), 1u);
  const auto& context = animator->contexts[0];
  EXPECT_EQ(context.parent, parent);
  EXPECT_EQ(context.child, child);
  EXPECT_EQ(context.container, parent->view());
  EXPECT_TRUE(context.animated);
  EXPECT_TRUE(context.presenting);
  EXPECT_EQ(log_.back(), "didMove parent [view in] [child]");
  EXPECT_TRUE(child->view()->translatesAutoresizingMaskIntoConstraints());

  MainQueue::shared().runUntilIdle();
  EXPECT_FALSE(completed);
  animator->pending();
  EXPECT_FALSE(completed);  // on a later turn of the main queue
  MainQueue::shared().runUntilIdle();
  EXPECT_TRUE(completed);
}

// The context names the container holding the child's view, presenting false and the animated flag
// passed in. The child stays attached until the animator finishes and the queue runs; the
// completion then sees no parent.
TEST_F(ChildEmbeddingTest, AnimatedRemovalDetachesOnTheQueueAfterTheAnimator) {
  auto parent = std::make_shared<UIViewController>();
  auto container = std::make_shared<UIView>();
  parent->view()->addSubview(container);
  auto child = std::make_shared<RecordingChild>(log_);
  embedInContainer(*parent, child, container);
  // Cleared so the log's front and back come from the removal alone.
  log_.clear();

  auto animator = std::make_shared<ManualAnimator>();
  bool completed = false;
  removeFromParentAnimated(child, animator, false, [&] {
    completed = true;
    EXPECT_EQ(child->parent(), nullptr);
  });
  ASSERT_EQ(animator->contexts.size(), 1u);
  EXPECT_EQ(animator->contexts[0].container, container);
  EXPECT_FALSE(animator->contexts[0].presenting);
  EXPECT_FALSE(animator->contexts[0].animated);

  // Until the animator finishes, the child stays attached.
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(child->parent(), parent);
  animator->pending();
  EXPECT_EQ(child->parent(), parent);
  MainQueue::shared().runUntilIdle();
  EXPECT_TRUE(completed);
  EXPECT_EQ(child->view()->superview(), nullptr);
  EXPECT_EQ(log_.front(), "willMove none [view in] [child]");
  EXPECT_EQ(log_.back(), "didMove none [view out]");
}

// Without a parent, removal completes at once, never calls the animator, and does not load the
// view.
TEST_F(ChildEmbeddingTest, RemovalWithoutParentCompletesAtOnce) {
  auto child = std::make_shared<UIViewController>();
  auto animator = std::make_shared<ManualAnimator>();
  bool completed = false;
  removeFromParentAnimated(child, animator, true, [&] { completed = true; });
  EXPECT_TRUE(completed);
  EXPECT_TRUE(animator->contexts.empty());
  EXPECT_FALSE(child->isViewLoaded());
}

// Detaching logs willMove(none) while still attached and didMove(none) once the view is out, and
// leaves the parent with no children or subviews.
TEST_F(ChildEmbeddingTest, DetachRunsTheSteps) {
  auto parent = std::make_shared<UIViewController>();
  auto child = std::make_shared<RecordingChild>(log_);
  embed(*parent, child);
  log_.clear();
  detachFromParent(*child);
  EXPECT_EQ(log_.front(), "willMove none [view in] [child]");
  EXPECT_EQ(log_.back(), "didMove none [view out]");
  EXPECT_TRUE(parent->children().empty());
  EXPECT_TRUE(parent->view()->subviews().empty());
}

class PlainTransitioningDelegate : public UIViewControllerTransitioningDelegate {};

// The body sees the swapped delegate. Afterwards the kept one is back, even though the body
// assigned yet another.
TEST_F(ChildEmbeddingTest, TransitioningDelegateSwapLastsForTheBody) {
  auto controller = std::make_shared<UIViewController>();
  auto kept = std::make_shared<PlainTransitioningDelegate>();
  auto swapped = std::make_shared<PlainTransitioningDelegate>();
  controller->transitioningDelegate = kept;
  std::shared_ptr<UIViewControllerTransitioningDelegate> seen;
  withTransitioningDelegate(*controller, swapped, [&] {
    seen = controller->transitioningDelegate.lock();
    controller->transitioningDelegate = std::make_shared<PlainTransitioningDelegate>();
  });
  EXPECT_EQ(seen, swapped);
  EXPECT_EQ(controller->transitioningDelegate.lock(), kept);
}

}  // namespace
}  // namespace tz

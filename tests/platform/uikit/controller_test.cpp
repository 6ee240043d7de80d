/*
 * Checks the order of view controller life-cycle calls through window attachment, child
 * containment, modal presentation and dismissal, custom transitions, safe areas and status bar
 * lookup. Each LoggingController writes "name:event" into one log shared through the fixture, and
 * expectations compare whole slices of that log. Tests clear the log after setup so that only the
 * calls under test remain. Animated cases move the main queue forward by hand, so completions and
 * transition progress can be checked at chosen moments.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "uikit/view_controller.h"
#include "uikit_fixture.h"

namespace tz {
namespace {

using Log = std::vector<std::string>;

// Records its life cycle into a shared log, prefixed with its name.
class LoggingController : public UIViewController {
 public:
  // The log is shared with the fixture and with every other controller, so entries from several
  // controllers interleave in the order they were called.
  LoggingController(std::string name, std::shared_ptr<Log> log)
      : name_(std::move(name)), log_(std::move(log)) {}
  void viewDidLoad() override { add("load"); }
  // A trailing "+" marks a call made with animation, so the log also checks the animated flag.
  void viewWillAppear(bool animated) override { add(animated ? "will-appear+" : "will-appear"); }
  void viewDidAppear(bool animated) override { add(animated ? "did-appear+" : "did-appear"); }
  void viewWillDisappear(bool animated) override {
    add(animated ? "will-disappear+" : "will-disappear");
  }
  void viewDidDisappear(bool animated) override {
    add(animated ? "did-disappear+" : "did-disappear");
  }
  // A null parent means the controller is leaving its parent, logged as "leave" rather than
  // "move".
  void willMoveToParent(UIViewController* parent) override {
    add(parent ? "will-move" : "will-leave");
  }
  void didMoveToParent(UIViewController* parent) override {
    add(parent ? "did-move" : "did-leave");
  }
  // Both status bar answers come from public fields, so a test can change them after the
  // controller is on screen.
  bool prefersStatusBarHidden() const override { return hidesStatusBar; }
  std::shared_ptr<UIViewController> childForStatusBarHidden() const override {
    return statusBarChild;
  }
  bool hidesStatusBar = false;
  std::shared_ptr<UIViewController> statusBarChild;

 private:
  void add(const std::string& what) { log_->push_back(name_ + ":" + what); }
  std::string name_;
  std::shared_ptr<Log> log_;
};

class ControllerTest : public testing::UIKitTest {
 protected:
  // Every controller made here writes to this fixture's log.
  std::shared_ptr<LoggingController> make(const std::string& name) {
    return std::make_shared<LoggingController>(name, log_);
  }
  std::shared_ptr<Log> log_ = std::make_shared<Log>();
};

TEST_F(ControllerTest, ViewLoadsLazilyOnceAndRootAppearsWithTheWindow) {
  auto root = make("root");
  EXPECT_FALSE(root->isViewLoaded());
  auto window = std::make_shared<UIWindow>();
  window->setRootViewController(root);
  EXPECT_TRUE(root->isViewLoaded());
  EXPECT_EQ(*log_, Log{"root:load"});  // the window is still hidden
  // Appearance calls arrive only once the window becomes visible, after the load that setting the
  // root already caused.
  window->makeKeyAndVisible();
  EXPECT_EQ(*log_, (Log{"root:load", "root:will-appear", "root:did-appear"}));
  // The root view is sized to the whole screen.
  EXPECT_EQ(root->view()->frame(), UIScreen::main().bounds());
  // A second view() call neither reloads nor logs anything, so the log stays at three entries.
  root->view();
  EXPECT_EQ(log_->size(), 3u);
  // Taking the root off the window ends with its did-disappear.
  window->setRootViewController(nullptr);
  EXPECT_EQ(log_->back(), "root:did-disappear");
}

TEST_F(ControllerTest, ContainmentSendsTheCallsInOrder) {
  auto parent = make("parent");
  auto child = make("child");
  auto window = showInWindow(parent);
  log_->clear();
  // addChild sends will-move by itself. Asking for the view then loads it, and adding it to the
  // visible parent view makes it appear. did-move is sent only by the explicit call below.
  parent->addChild(child);
  parent->view()->addSubview(child->view());
  child->didMoveToParent(parent.get());
  EXPECT_EQ(*log_, (Log{"child:will-move", "child:load", "child:will-appear", "child:did-appear",
                        "child:did-move"}));
  EXPECT_EQ(child->parent(), parent);
  EXPECT_EQ(parent->children().size(), 1u);

  log_->clear();
  // Removal mirrors the order: will-leave is sent by hand, removing the view makes it disappear,
  // and removeFromParent sends did-leave.
  child->willMoveToParent(nullptr);
  child->view()->removeFromSuperview();
  child->removeFromParent();
  EXPECT_EQ(*log_, (Log{"child:will-leave", "child:will-disappear", "child:did-disappear",
                        "child:did-leave"}));
  EXPECT_TRUE(parent->children().empty());
  EXPECT_EQ(child->parent(), nullptr);
}

TEST_F(ControllerTest, PresentingWithoutAnimationCompletesInsideTheCall) {
  auto root = make("root");
  auto window = showInWindow(root);
  auto modal = make("modal");
  // Full screen covers the presenter, so root gets disappearance calls interleaved with the
  // modal's.
  modal->modalPresentationStyle = UIModalPresentationStyle::fullScreen;
  log_->clear();
  bool done = false;
  // Without animation the whole transition, completion included, runs before present returns.
  root->present(modal, false, [&] { done = true; });
  EXPECT_TRUE(done);
  EXPECT_EQ(*log_, (Log{"modal:load", "modal:will-appear", "root:will-disappear",
                        "modal:did-appear", "root:did-disappear"}));
  EXPECT_EQ(root->presentedViewController(), modal);
  EXPECT_EQ(modal->presentingViewController(), root);
  EXPECT_EQ(modal->view()->window(), window);
  EXPECT_EQ(modal->view()->frame(), window->bounds());

  // Presenting twice is refused and its completion never runs.
  bool second = false;
  // root already has a presented controller, so this request is refused and its completion is
  // dropped.
  root->present(make("other"), false, [&] { second = true; });
  EXPECT_FALSE(second);

  log_->clear();
  done = false;
  // Dismissal runs the same pairing in reverse: the modal goes away and root reappears.
  modal->dismiss(false, [&] { done = true; });
  EXPECT_TRUE(done);
  EXPECT_EQ(*log_, (Log{"modal:will-disappear", "root:will-appear", "modal:did-disappear",
                        "root:did-appear"}));
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_EQ(modal->view()->window(), nullptr);
}

TEST_F(ControllerTest, AnimatedPresentationCompletesOnTheMainQueueAfterTheAnimation) {
  auto root = make("root");
  auto window = showInWindow(root);
  auto sheet = make("sheet");  // automatic: a sheet that leaves the presenter on screen
  log_->clear();
  bool done = false;
  root->present(sheet, true, [&] { done = true; });
  // An animated presentation completes only later, on the main queue.
  EXPECT_FALSE(done);
  EXPECT_TRUE(sheet->isBeingPresented());
  // A coordinator exists only while the transition is in progress. Its completion reports whether
  // the transition was cancelled.
  ASSERT_NE(sheet->transitionCoordinator(), nullptr);
  bool coordinatorDone = false;
  sheet->transitionCoordinator()->animateAlongsideTransition(
      nullptr, [&](const UIViewControllerTransitionCoordinatorContext& context) {
        coordinatorDone = !context.isCancelled();
      });
  // At 0.1 seconds the animation is still running.
  MainQueue::shared().advance(0.1);
  EXPECT_FALSE(done);
  // Mid-animation the sheet is on its way up from below the screen.
  EXPECT_GT(sheet->view()->presentationFrame().origin.y, sheet->view()->frame().origin.y);
  // After 0.35 seconds in total the presentation has finished, and the alongside completion has
  // run uncancelled.
  MainQueue::shared().advance(0.25);
  EXPECT_TRUE(coordinatorDone);
  EXPECT_TRUE(done);
  EXPECT_FALSE(sheet->isBeingPresented());
  // The sheet keeps root on screen, so root logs nothing. The sheet's frame starts at 47 + 10 = 57
  // and is 787 high, reaching 57 + 787 = 844.
  EXPECT_EQ(*log_, (Log{"sheet:load", "sheet:will-appear+", "sheet:did-appear+"}));
  // A sheet starts 10 points below the safe area's top.
  EXPECT_EQ(sheet->view()->frame(), (Rect{0, 57, 390, 787}));

  done = false;
  root->dismiss(true, [&] { done = true; });
  EXPECT_FALSE(done);
  // The animated dismissal also completes only once the queue has run 0.35 seconds.
  MainQueue::shared().advance(0.35);
  EXPECT_TRUE(done);
  EXPECT_EQ(root->presentedViewController(), nullptr);
}

// A one-second fade: the incoming view is placed at its final frame at alpha 0, then animated to
// alpha 1.
class FadeAnimator : public UIViewControllerAnimatedTransitioning {
 public:
  double transitionDuration(const UIViewControllerContextTransitioning*) const override {
    return 1.0;
  }
  void animateTransition(
      const std::shared_ptr<UIViewControllerContextTransitioning>& context) override {
    ++uses;
    // The incoming view can be null, so the frame and alpha are set only when it exists.
    auto view = context->view(UITransitionContextKey::to);
    if (view) {
      view->setFrame(
          context->finalFrame(context->viewController(UITransitionContextKey::to).get()));
      view->setAlpha(0);
    }
    // The animation's completion holds only a weak reference, so it keeps no extra ownership of
    // the context. It completes the transition only if the context still exists.
    std::weak_ptr<UIViewControllerContextTransitioning> weak = context;
    UIView::animate(
        1.0,
        [view] {
          if (view) view->setAlpha(1);
        },
        [weak](bool) {
          if (auto context = weak.lock()) context->completeTransition(true);
        });
  }
  // Counts the calls to animateTransition, so a test can see the delegate's animator was used.
  int uses = 0;
};

class FadeDelegate : public UIViewControllerTransitioningDelegate {
 public:
  // The same animator object is handed out on every call.
  std::shared_ptr<UIViewControllerAnimatedTransitioning> animationControllerForPresented(
      UIViewController&, UIViewController&, UIViewController&) override {
    return animator;
  }
  std::shared_ptr<FadeAnimator> animator = std::make_shared<FadeAnimator>();
};

TEST_F(ControllerTest, TransitioningDelegateAnimatesThePresentation) {
  auto root = make("root");
  auto window = showInWindow(root);
  auto modal = make("modal");
  modal->modalPresentationStyle = UIModalPresentationStyle::custom;
  auto delegate = std::make_shared<FadeDelegate>();
  modal->transitioningDelegate = delegate;
  bool done = false;
  root->present(modal, true, [&] { done = true; });
  // The animator is asked to run synchronously, inside present.
  EXPECT_EQ(delegate->animator->uses, 1);
  MainQueue::shared().advance(0.5);
  // Halfway through the one-second fade the on-screen alpha is 0.5.
  EXPECT_NEAR(modal->view()->presentationAlpha(), 0.5, 1e-9);
  EXPECT_FALSE(done);
  // After 1.1 seconds the animation has ended and the presentation's completion has run.
  MainQueue::shared().advance(0.6);
  EXPECT_TRUE(done);
  EXPECT_EQ(modal->view()->frame(), window->bounds());
}

TEST_F(ControllerTest, SafeAreaAndStatusBarFollowTheControllers) {
  auto root = make("root");
  // Extra insets are added to the screen's own: a bottom of 60 gives 94, so the screen contributes
  // 34 at the bottom and 47 at the top.
  root->setAdditionalSafeAreaInsets({0, 0, 60, 0});
  auto window = showInWindow(root);
  EXPECT_EQ(root->view()->safeAreaInsets(), (EdgeInsets{47, 0, 94, 0}));
  root->setAdditionalSafeAreaInsets({0, 0, 10, 0});
  window->layoutIfNeeded();
  // With the extra inset changed to 10, the next layout gives a bottom of 34 + 10 = 44.
  EXPECT_EQ(root->view()->safeAreaInsets(), (EdgeInsets{47, 0, 44, 0}));
  auto inner = std::make_shared<UIView>(Rect{0, 20, 390, 100});
  root->view()->addSubview(inner);
  window->layoutIfNeeded();
  // A subview at y 20 keeps only 47 − 20 = 27 of the top inset. Its bottom at 120 is far from the
  // unsafe bottom edge, so it gets 0 there.
  EXPECT_EQ(inner->safeAreaInsets(), (EdgeInsets{27, 0, 0, 0}));

  auto child = make("child");
  child->hidesStatusBar = true;
  EXPECT_FALSE(window->statusBarHidden());
  // childForStatusBarHidden hands the decision to the child, and the window reads it at once, with
  // no update call.
  root->statusBarChild = child;
  EXPECT_TRUE(window->statusBarHidden());
  auto cover = make("cover");
  cover->modalPresentationStyle = UIModalPresentationStyle::fullScreen;
  root->present(cover, false);
  // cover's hidesStatusBar stays false, so the bar shows.
  EXPECT_FALSE(window->statusBarHidden());  // the full-screen controller decides now
  // Each update request is counted on the controller that asked for it.
  root->setNeedsStatusBarAppearanceUpdate();
  EXPECT_EQ(root->statusBarAppearanceUpdates(), 1);
}

}  // namespace
}  // namespace tz

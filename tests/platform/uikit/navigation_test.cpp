/*
 * Checks the navigation controller's stack through an ordered log of callbacks that each screen
 * writes, plus a delegate that records which controller it was told about. The fixture puts a root
 * Screen inside a UINavigationController, shows it in a window, and then clears the log, so each
 * test sees only its own events. The tests push and pop directly, run animated transitions by
 * advancing the main queue's clock, and drive the left-edge interactive pop with touches. The
 * transition coordinator should exist only while a transition is running.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "uikit/navigation_controller.h"
#include "uikit/touch_driver.h"
#include "uikit_fixture.h"

namespace tz {
namespace {

using Log = std::vector<std::string>;

// A view controller that appends "name:event" to the shared log. Animated appearance callbacks get
// a trailing "+", so expectations can tell an animated transition from an immediate one.
class Screen : public UIViewController {
 public:
  Screen(std::string name, std::shared_ptr<Log> log)
      : name_(std::move(name)), log_(std::move(log)) {
    // The title is the name, so the delegate's "will:"/"did:" entries and the navigation bar can
    // be checked against it.
    title = name_;
  }
  void viewWillAppear(bool animated) override { add("will-appear", animated); }
  void viewDidAppear(bool animated) override { add("did-appear", animated); }
  void viewWillDisappear(bool animated) override { add("will-disappear", animated); }
  void viewDidDisappear(bool animated) override { add("did-disappear", animated); }
  // A non-null parent logs "did-move" and null logs "did-leave". That is how a finished push or
  // pop shows up as the last log entry.
  void didMoveToParent(UIViewController* parent) override {
    log_->push_back(name_ + (parent ? ":did-move" : ":did-leave"));
  }

 private:
  void add(const char* what, bool animated) {
    log_->push_back(name_ + ":" + what + (animated ? "+" : ""));
  }
  std::string name_;
  // One log is shared by the fixture and every Screen it makes, so events from different screens
  // land in a single ordered sequence.
  std::shared_ptr<Log> log_;
};

// Records "will:" and "did:" followed by the shown controller's title, in call order.
class RecordingDelegate : public UINavigationControllerDelegate {
 public:
  void willShow(UINavigationController&, UIViewController& controller, bool) override {
    shown.push_back("will:" + controller.title);
  }
  void didShow(UINavigationController&, UIViewController& controller, bool) override {
    shown.push_back("did:" + controller.title);
  }
  Log shown;
};

class NavigationTest : public testing::UIKitTest {
 protected:
  // The root and the navigation controller are built before showInWindow, and the log is cleared
  // afterwards. The root's own first appearance therefore never reaches a test's expectations.
  void SetUp() override {
    UIKitTest::SetUp();
    root_ = std::make_shared<Screen>("root", log_);
    navigation_ = std::make_shared<UINavigationController>(root_);
    navigation_->delegate = delegate_;
    window_ = showInWindow(navigation_);
    log_->clear();
  }
  std::shared_ptr<Screen> make(const std::string& name) {
    return std::make_shared<Screen>(name, log_);
  }

  // The log is initialised with the fixture object, so it already exists when SetUp creates the
  // root Screen.
  std::shared_ptr<Log> log_ = std::make_shared<Log>();
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
  std::shared_ptr<Screen> root_;
  std::shared_ptr<UINavigationController> navigation_;
  std::shared_ptr<UIWindow> window_;
};

TEST_F(NavigationTest, PushAndPopWithoutAnimationAreImmediate) {
  auto second = make("second");
  navigation_->pushViewController(second, false);
  EXPECT_EQ(navigation_->topViewController(), second);
  EXPECT_EQ(second->parent(), navigation_);
  EXPECT_EQ(second->navigationController(), navigation_.get());
  // The push sends both will- events before either did- event, and the pushed screen's did-move
  // comes last.
  EXPECT_EQ(*log_, (Log{"root:will-disappear", "second:will-appear", "root:did-disappear",
                        "second:did-appear", "second:did-move"}));
  EXPECT_EQ(delegate_->shown, (Log{"will:second", "did:second"}));
  // Once covered, the root's view is taken out of the hierarchy, although it stays loaded.
  EXPECT_EQ(root_->viewIfLoaded()->superview(), nullptr);
  EXPECT_EQ(navigation_->transitionCoordinator(), nullptr);

  // The controller is already on the stack, so this push is refused and the count stays at 2.
  navigation_->pushViewController(second, false);  // already in the stack: refused
  EXPECT_EQ(navigation_->viewControllers().size(), 2u);

  log_->clear();
  // The pop order mirrors the push; "did-leave" comes last and clears the parent.
  EXPECT_EQ(navigation_->popViewController(false), second);
  EXPECT_EQ(*log_, (Log{"second:will-disappear", "root:will-appear", "second:did-disappear",
                        "root:did-appear", "second:did-leave"}));
  EXPECT_EQ(second->parent(), nullptr);
  EXPECT_EQ(navigation_->popViewController(false), nullptr);  // a stack of one stays
}

TEST_F(NavigationTest, AnimatedPushCompletesThroughTheCoordinator) {
  auto second = make("second");
  navigation_->pushViewController(second, true);
  auto coordinator = navigation_->transitionCoordinator();
  ASSERT_NE(coordinator, nullptr);
  EXPECT_TRUE(coordinator->isAnimated());
  bool completed = false;
  // The completion runs when the transition ends. It records true only if the transition was not
  // cancelled.
  coordinator->animateAlongsideTransition(
      nullptr, [&](const UIViewControllerTransitionCoordinatorContext& context) {
        completed = !context.isCancelled();
      });
  // Only the will- events have arrived; the did- events wait for the clock.
  EXPECT_EQ(*log_, (Log{"root:will-disappear+", "second:will-appear+"}));
  // 0.2 s is half of the 0.4 s that completes the push at the second advance.
  MainQueue::shared().advance(0.2);
  // Mid-way the new screen slides in from the right.
  EXPECT_GT(second->view()->presentationFrame().origin.x, 0);
  // Strictly between 0 and 390, the width seen on the navigation bar's frame, so the view is only
  // part of the way in.
  EXPECT_LT(second->view()->presentationFrame().origin.x, 390);
  EXPECT_FALSE(completed);
  MainQueue::shared().advance(0.2);
  EXPECT_TRUE(completed);
  EXPECT_EQ(log_->back(), "second:did-move");
  EXPECT_EQ(second->view()->frame(), window_->bounds());
  EXPECT_EQ(navigation_->transitionCoordinator(), nullptr);

  // A push asked for during a transition runs after it.
  auto third = make("third");
  auto fourth = make("fourth");
  // The third push starts an animation, and the fourth is asked for while it runs. The stack holds
  // 3 until the third push's 0.4 s are up, and only then is the fourth added.
  navigation_->pushViewController(third, true);
  navigation_->pushViewController(fourth, true);
  EXPECT_EQ(navigation_->viewControllers().size(), 3u);
  MainQueue::shared().advance(0.4);
  EXPECT_EQ(navigation_->viewControllers().size(), 4u);
  MainQueue::shared().advance(0.4);
  EXPECT_EQ(navigation_->topViewController(), fourth);
  // The unanimated pop to root returns the 3 controllers it removed, and each has lost its parent.
  auto popped = navigation_->popToRootViewController(false);
  EXPECT_EQ(popped.size(), 3u);
  EXPECT_EQ(navigation_->topViewController(), root_);
  for (const auto& controller : popped) EXPECT_EQ(controller->parent(), nullptr);
}

TEST_F(NavigationTest, NavigationBarShapesTheChildsSafeArea) {
  window_->layoutIfNeeded();
  // The top inset is the bar's y of 47 plus its height of 44, as the frame check below confirms.
  EXPECT_EQ(root_->view()->safeAreaInsets().top, 47 + 44);
  EXPECT_EQ(navigation_->navigationBar()->frame(), (Rect{0, 47, 390, 44}));
  EXPECT_EQ(navigation_->navigationBar()->title(), "root");
  // Hiding the bar leaves only the 47 in the child's top inset.
  navigation_->setNavigationBarHidden(true, false);
  window_->layoutIfNeeded();
  EXPECT_TRUE(navigation_->navigationBar()->isHidden());
  EXPECT_EQ(root_->view()->safeAreaInsets().top, 47);
}

// The left-edge pan pops interactively; let go early and the pop is called
// off, dragged far and it completes.
TEST_F(NavigationTest, InteractivePopFinishesOrCancels) {
  auto second = make("second");
  navigation_->pushViewController(second, false);
  log_->clear();
  TouchDriver driver(window_);

  // The drag starts 5 points from the left edge and travels 55 points in 10 steps over a second.
  // It is cancelled: the log opens with second:will-disappear+ and ends with second:did-appear+ as
  // the pop is reversed.
  driver.drag({5, 400}, {60, 400}, 10, 1.0);  // short and slow: cancelled
  MainQueue::shared().advance(1.0);
  EXPECT_EQ(navigation_->topViewController(), second);
  EXPECT_EQ(second->parent(), navigation_);
  EXPECT_EQ(second->view()->frame(), window_->bounds());
  // After the cancel, the root's view is removed from the hierarchy again.
  EXPECT_EQ(root_->viewIfLoaded()->superview(), nullptr);
  EXPECT_EQ(log_->front(), "second:will-disappear+");
  EXPECT_EQ(log_->back(), "second:did-appear+");

  log_->clear();
  // The same slow drag, carried to x = 300, is far enough for the pop to complete.
  driver.drag({5, 400}, {300, 400}, 10, 1.0);
  MainQueue::shared().advance(1.0);
  EXPECT_EQ(navigation_->topViewController(), root_);
  EXPECT_EQ(second->parent(), nullptr);
  EXPECT_EQ(log_->back(), "second:did-leave");

  // A stack of one does not start the gesture.
  log_->clear();
  driver.drag({5, 400}, {300, 400}, 10, 1.0);
  EXPECT_TRUE(log_->empty());
}

}  // namespace
}  // namespace tz

namespace tz {
namespace {

// While the finger is down the pop is interactive and scrubbed by it.
TEST_F(NavigationTest, CoordinatorReportsTheInteractivePop) {
  auto second = make("second");
  navigation_->pushViewController(second, false);
  auto& queue = MainQueue::shared();
  // The finger goes down near the left edge and then moves every 0.1 s without lifting, so the pop
  // stays interactive.
  auto touch = window_->touchDown({5, 400}, queue.now());
  for (double x : {20.0, 60.0, 100.0, 195.0}) {
    queue.advance(0.1);
    window_->touchMove(touch, {x, 400}, queue.now());
  }
  auto coordinator = navigation_->transitionCoordinator();
  ASSERT_NE(coordinator, nullptr);
  EXPECT_TRUE(coordinator->isInteractive());
  int interactionChanges = 0;
  // The interaction-change callback should fire once, at the lift. It reports no cancel because
  // the finger ends at x = 300.
  coordinator->notifyWhenInteractionChanges(
      [&](const UIViewControllerTransitionCoordinatorContext& context) {
        ++interactionChanges;
        EXPECT_FALSE(context.isCancelled());
      });
  // The top screen follows the finger: moved by half the width at x = 195.
  EXPECT_NEAR(second->view()->presentationFrame().origin.x, 190, 1e-6);
  queue.advance(0.1);
  window_->touchMove(touch, {300, 400}, queue.now());
  window_->touchUp(touch, {300, 400}, queue.now());
  EXPECT_EQ(interactionChanges, 1);
  // After the lift, the rest of the pop runs on the clock; one second is enough for it to finish.
  queue.advance(1.0);
  EXPECT_EQ(navigation_->topViewController(), root_);
  EXPECT_EQ(navigation_->transitionCoordinator(), nullptr);
}

}  // namespace
}  // namespace tz

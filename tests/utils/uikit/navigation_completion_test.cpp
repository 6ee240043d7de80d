/*
 * Tests the free navigation helpers (push, pop, popTo, popToRoot, performNavigation, withDelegate)
 * on UINavigationController against a virtual main-queue clock that only moves when a test calls
 * MainQueue::shared().advance. An animated push or pop in a key window runs its completion on a
 * later queue turn, once isTransitioning has gone false. When no transition happens (not animated,
 * outside a window, or nothing to pop), the completion runs before the helper returns. A
 * controller that also implements NavigationPerforming receives every helper call itself.
 * withDelegate swaps the delegate only while its body runs.
 */
#include "utils/uikit/navigation_completion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/utils/uikit/uikit_test_fixture.h"

namespace tz {
namespace {

using testing::UIKitHelpersTest;

// Each test starts with a fresh navigation controller whose stack holds only root_, and nothing is
// shown in a window until a test calls showInKeyWindow.
class NavigationCompletionTest : public UIKitHelpersTest {
 protected:
  void SetUp() override {
    UIKitHelpersTest::SetUp();
    root_ = std::make_shared<UIViewController>();
    navigation_ = std::make_shared<UINavigationController>(root_);
  }

  std::shared_ptr<UIViewController> root_;
  std::shared_ptr<UINavigationController> navigation_;
};

// Appending "returned" after push proves the completion did not run synchronously; only advancing
// the clock by 2 lets the transition finish and the completion fire.
TEST_F(NavigationCompletionTest, AnimatedPushCompletesOnALaterTurnAfterTheTransition) {
  auto window = showInKeyWindow(navigation_);
  auto pushed = std::make_shared<UIViewController>();
  std::vector<std::string> events;
  push(*navigation_, pushed, true, [&] {
    // Records whether the transition was still running when the completion fired, so the test can
    // tell a completion after the transition from one inside it.
    events.push_back(navigation_->isTransitioning() ? "completion during transition"
                                                    : "completion after transition");
  });
  events.push_back("returned");
  EXPECT_EQ(events, std::vector<std::string>{"returned"});
  EXPECT_TRUE(navigation_->isTransitioning());

  // Nothing is due yet on the virtual clock.
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(events, std::vector<std::string>{"returned"});

  // Two virtual seconds is enough for the push animation to end and the queued completion to run.
  MainQueue::shared().advance(2);
  EXPECT_EQ(events, (std::vector<std::string>{"returned", "completion after transition"}));
  EXPECT_EQ(navigation_->topViewController(), pushed);
}

TEST_F(NavigationCompletionTest, CompletionRunsOnTheQueueNotInsideTheCoordinatorCallback) {
  auto window = showInKeyWindow(navigation_);
  auto pushed = std::make_shared<UIViewController>();
  int runs = 0;
  push(*navigation_, pushed, true, [&] { ++runs; });
  // Drive time in small steps: the completion comes exactly once, after the
  // controller is on top.
  for (int step = 0; step < 40; ++step) {
    // 40 steps of 0.05 cover 2 virtual seconds; at every step after the completion has run, the
    // transition must already be over.
    MainQueue::shared().advance(0.05);
    if (runs > 0) {
      EXPECT_FALSE(navigation_->isTransitioning());
    }
  }
  // Exactly one run means the completion was neither dropped nor repeated while the clock moved in
  // small steps.
  EXPECT_EQ(runs, 1);
}

// Each case has no transition to wait for, so the completion must have run by the time the helper
// returns, with no clock advance in between.
TEST_F(NavigationCompletionTest, WithoutAnimationCompletionRunsInsideTheCall) {
  struct Case {
    const char* name;
    bool inWindow;
    bool animated;
    std::function<void(UINavigationController&, std::function<void()>)> act;
  };
  auto other = std::make_shared<UIViewController>();
  const Case cases[] = {
      {"push not animated", true, false,
       [&](UINavigationController& n, std::function<void()> done) {
         push(n, std::make_shared<UIViewController>(), false, done);
       }},
      {"push animated outside a window", false, true,
       [&](UINavigationController& n, std::function<void()> done) {
         push(n, std::make_shared<UIViewController>(), true, done);
       }},
      {"pop of a stack of one", true, true,
       [&](UINavigationController& n, std::function<void()> done) { pop(n, true, done); }},
      {"pop to root of a stack of one", true, true,
       [&](UINavigationController& n, std::function<void()> done) { popToRoot(n, true, done); }},
      {"pop to a controller not in the stack", true, true,
       [&](UINavigationController& n, std::function<void()> done) { popTo(n, other, true, done); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto navigation =
        std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
    std::shared_ptr<UIWindow> window;
    // Without a window the controller stays off screen, which is what makes the animated push case
    // finish synchronously.
    if (c.inWindow) window = showInKeyWindow(navigation);
    bool done = false;
    c.act(*navigation, [&] { done = true; });
    EXPECT_TRUE(done);
    // Drains any queued work so nothing left over from one case runs during the next.
    MainQueue::shared().advance(2);
  }
}

TEST_F(NavigationCompletionTest, AnimatedPopsCompleteAfterTheirTransitions) {
  auto window = showInKeyWindow(navigation_);
  auto second = std::make_shared<UIViewController>();
  auto third = std::make_shared<UIViewController>();
  // Non-animated pushes complete at once, so the stack is root, second, third before the animated
  // pops start.
  push(*navigation_, second, false);
  push(*navigation_, third, false);
  ASSERT_EQ(navigation_->viewControllers().size(), 3u);

  bool popped = false;
  pop(*navigation_, true, [&] { popped = true; });
  EXPECT_FALSE(popped);
  MainQueue::shared().advance(2);
  EXPECT_TRUE(popped);
  EXPECT_EQ(navigation_->topViewController(), second);

  // Re-pushing third restores the stack root, second, third, so popTo(second) has exactly one
  // controller to remove; popToRoot then removes second.
  push(*navigation_, third, false);
  bool toSecond = false;
  popTo(*navigation_, second, true, [&] { toSecond = true; });
  EXPECT_FALSE(toSecond);
  MainQueue::shared().advance(2);
  EXPECT_TRUE(toSecond);

  bool toRoot = false;
  popToRoot(*navigation_, true, [&] { toRoot = true; });
  EXPECT_FALSE(toRoot);
  MainQueue::shared().advance(2);
  EXPECT_TRUE(toRoot);
  EXPECT_EQ(navigation_->viewControllers().size(), 1u);
}

TEST_F(NavigationCompletionTest, PerformRunsTheActionFirst) {
  std::vector<std::string> events;
  // navigation_ is not in a window here, so even with animated true the completion follows the
  // action within the call.
  performNavigation(
      *navigation_, [&] { events.push_back("action"); }, true,
      [&] { events.push_back("completion"); });
  EXPECT_EQ(events, (std::vector<std::string>{"action", "completion"}));
  // No completion is fine too.
  performNavigation(
      *navigation_, [&] { events.push_back("action"); }, false);
  // Three events, action, completion and action, show that omitting the completion is accepted and
  // adds no entry.
  EXPECT_EQ(events.size(), 3u);
}

// Decides itself how navigation completes: records the call and completes
// only when told.
class DeferringNavigationController : public UINavigationController, public NavigationPerforming {
 public:
  using UINavigationController::UINavigationController;
  // Runs the action immediately but keeps the completion instead of running it, so the test
  // decides when a completion fires.
  void performNavigation(const std::function<void()>& action, bool animated,
                         std::function<void()> completion) override {
    calls.push_back(animated);
    action();
    // Only the latest completion is kept; each call replaces the previous one, so completions
    // given to earlier calls that were never invoked are lost.
    pending = std::move(completion);
  }
  std::vector<bool> calls;
  std::function<void()> pending;
};

// The push is not animated and would normally complete inside the call, yet the completion waits
// for pending(), which shows the subclass route is taken. The calls vector captures the animated
// flag of all four helpers in call order.
TEST_F(NavigationCompletionTest, SubclassPerformerTakesOverEveryPushAndPop) {
  auto root = std::make_shared<UIViewController>();
  auto navigation = std::make_shared<DeferringNavigationController>(root);
  auto second = std::make_shared<UIViewController>();
  int completions = 0;
  push(*navigation, second, false, [&] { ++completions; });
  EXPECT_EQ(navigation->topViewController(), second);
  EXPECT_EQ(completions, 0);
  navigation->pending();
  EXPECT_EQ(completions, 1);
  pop(*navigation, true, [&] { ++completions; });
  popTo(*navigation, root, false, [&] { ++completions; });
  popToRoot(*navigation, true, [&] { ++completions; });
  // The three pops only overwrite pending without invoking it, so the completion count stays at
  // the one from the push.
  EXPECT_EQ(navigation->calls, (std::vector<bool>{false, true, false, true}));
  EXPECT_EQ(completions, 1);
}

class NamedDelegate : public UINavigationControllerDelegate {};

// navigation_ starts with no delegate; after the body, the delegate is back to null even though
// the body assigned other and other is still alive. This shows withDelegate restores the value it
// found, not the value the body left.
TEST_F(NavigationCompletionTest, DelegateSwapLastsForTheBody) {
  auto swapped = std::make_shared<NamedDelegate>();
  auto other = std::make_shared<NamedDelegate>();
  std::shared_ptr<UINavigationControllerDelegate> seen;
  withDelegate(*navigation_, swapped, [&] {
    seen = navigation_->delegate.lock();
    navigation_->delegate = other;  // replaced inside the body
  });
  EXPECT_EQ(seen, swapped);
  EXPECT_EQ(navigation_->delegate.lock(), nullptr);

  auto kept = std::make_shared<NamedDelegate>();
  // With a live delegate set beforehand, the swap lasts only for the body and kept is restored
  // afterwards.
  navigation_->delegate = kept;
  withDelegate(*navigation_, swapped, [&] { seen = navigation_->delegate.lock(); });
  EXPECT_EQ(seen, swapped);
  EXPECT_EQ(navigation_->delegate.lock(), kept);
}

}  // namespace
}  // namespace tz

/*
 * Tests BaseNavigationController and BaseViewController hosted in a real UIWindow, with the main
 * queue driven by hand. shownNavigation makes a navigation controller holding one
 * BaseViewController the window's root, then shows it, lays it out and drains the queue, so that
 * queued work has run before a test acts. settle advances the virtual clock by 1 and drains again,
 * letting gestures and transitions finish. LoudController's preferences all differ from the base
 * ones, and it asks for the navigation bar to be shown, so tests can see which requests the
 * navigation controller forwards or overrides. The fixture resets the shared screen on setup, and
 * at teardown drains the queue before resetting the shared application.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/kit/base_navigation_controller.h"
#include "app/kit/base_view_controller.h"
#include "app/kit/cross_dissolve_transition.h"
#include "dispatch/main_queue.h"
#include "uikit/application.h"
#include "uikit/screen.h"
#include "uikit/touch_driver.h"
#include "uikit/window.h"

namespace tz {
namespace {

// A screen with its own appearance preferences that wants the bar shown.
class LoudController : public UIViewController {
 public:
  // These are the opposite of the base preferences checked later: a hidden status bar with light
  // content.
  bool prefersStatusBarHidden() const override { return true; }
  UIStatusBarStyle preferredStatusBarStyle() const override {
    return UIStatusBarStyle::lightContent;
  }
  void viewWillAppear(bool animated) override {
    UIViewController::viewWillAppear(animated);
    // Asks for a visible bar each time it appears. The first test checks that this request holds
    // only until the next layout.
    if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
  }
};

class BaseControllersTest : public ::testing::Test {
 protected:
  BaseControllersTest() { UIScreen::main().reset(); }
  // Draining first means no block queued by the test runs after the shared application is reset.
  ~BaseControllersTest() override {
    MainQueue::shared().runUntilIdle();
    UIApplication::shared().reset();
  }
  std::shared_ptr<BaseNavigationController> shownNavigation() {
    auto navigation =
        std::make_shared<BaseNavigationController>(std::make_shared<BaseViewController>());
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    MainQueue::shared().runUntilIdle();
    return navigation;
  }
  static void settle() {
    MainQueue::shared().advance(1);
    MainQueue::shared().runUntilIdle();
  }

  MainQueueTestScope queue_;
  std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
};

TEST_F(BaseControllersTest, NavigationBarStaysHiddenWhateverAPushedScreenAsks) {
  auto navigation = shownNavigation();
  EXPECT_TRUE(navigation->isNavigationBarHidden());
  // Pushed without animation. The test expects LoudController's request to show the bar to take
  // effect immediately.
  navigation->pushViewController(std::make_shared<LoudController>(), false);
  EXPECT_FALSE(navigation->isNavigationBarHidden()) << "the pushed screen asked for it";
  // The next layout pass hides the bar again, so the base navigation controller keeps it hidden
  // whatever a pushed screen asks.
  window->layoutIfNeeded();
  EXPECT_TRUE(navigation->isNavigationBarHidden()) << "hidden again at the next layout";
}

TEST_F(BaseControllersTest, EdgeSwipePopsOnlyWhenEnabledWithSomethingToGoBackTo) {
  struct Case {
    const char* name;
    bool enabled;
    int depth;
    bool presenting;
    bool pops;
  };
  // depth counts the screens on the stack, root included. A pop needs swipeToPopEnabled, a depth
  // of at least 2 and no presented controller.
  const Case cases[] = {
      {"disabled, two screens", false, 2, false, false},
      {"enabled, one screen", true, 1, false, false},
      {"enabled, two screens", true, 2, false, true},
      {"enabled, presenting", true, 2, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto navigation = shownNavigation();
    navigation->swipeToPopEnabled = c.enabled;
    // The loop starts at 1 because shownNavigation already holds the root.
    for (int i = 1; i < c.depth; ++i) {
      navigation->pushViewController(std::make_shared<BaseViewController>(), false);
    }
    if (c.presenting) {
      auto sheet = std::make_shared<UIViewController>();
      // overCurrentContext leaves the stack on screen. The 144-point sheet covers y 700 to 844,
      // away from the drag at y 400, so only the presentation itself can block the pop.
      sheet->modalPresentationStyle = UIModalPresentationStyle::overCurrentContext;
      sheet->view()->setFrame(Rect(0, 700, 390, 144));
      navigation->present(sheet, false);
    }
    settle();
    const auto pop = navigation->interactivePopGestureRecognizer();
    // The recognizer's shouldBegin answer is checked on its own, before the drag, against the pops
    // column.
    EXPECT_EQ(navigation->gestureRecognizerShouldBegin(*pop), c.pops);

    // A drag that starts at x 3, on the left edge, and moves to x 330 in 10 steps over 0.3 is what
    // an edge swipe looks like.
    TouchDriver(window).drag({3, 400}, {330, 400}, 10, 0.3);
    settle();
    // A pop removes one screen, so two become one; otherwise the stack is unchanged.
    EXPECT_EQ(navigation->viewControllers().size(),
              static_cast<std::size_t>(c.pops ? c.depth - 1 : c.depth));
    // The sheet is dismissed before the next case replaces the window's root.
    if (c.presenting) navigation->dismiss(false);
  }
}

TEST_F(BaseControllersTest, OtherGesturesAlwaysBeginAndPreferencesFollowTheTop) {
  auto navigation = shownNavigation();
  UIPanGestureRecognizer other;
  // Any recognizer other than the interactive pop gets true, whatever the stack holds.
  EXPECT_TRUE(navigation->gestureRecognizerShouldBegin(other));

  // With only the base root, the status bar shows and only portrait is allowed.
  EXPECT_FALSE(navigation->prefersStatusBarHidden());
  EXPECT_EQ(navigation->supportedInterfaceOrientations(), UIInterfaceOrientationMask::portrait);
  navigation->pushViewController(std::make_shared<LoudController>(), false);
  // The top screen's status-bar and orientation preferences are forwarded. LoudController
  // overrides no orientations, so its inherited allButUpsideDown appears.
  EXPECT_TRUE(navigation->prefersStatusBarHidden());
  EXPECT_EQ(navigation->preferredStatusBarStyle(), UIStatusBarStyle::lightContent);
  EXPECT_EQ(navigation->supportedInterfaceOrientations(),
            UIInterfaceOrientationMask::allButUpsideDown);
  // The home-indicator preference stays the navigation controller's own true value; the top screen
  // is not asked for it.
  EXPECT_TRUE(navigation->prefersHomeIndicatorAutoHidden()) << "not forwarded";

  // An empty stack has no top screen: the status bar reads hidden, the style falls back to
  // defaultStyle and orientations widen to all.
  navigation->setViewControllers({}, false);
  EXPECT_TRUE(navigation->prefersStatusBarHidden());
  EXPECT_EQ(navigation->preferredStatusBarStyle(), UIStatusBarStyle::defaultStyle);
  EXPECT_EQ(navigation->supportedInterfaceOrientations(), UIInterfaceOrientationMask::all);
}

TEST_F(BaseControllersTest, ViewControllerPublishesItsAppearances) {
  auto screen = std::make_shared<BaseViewController>();
  std::vector<bool> firstAppeared;
  // firstAppeared ending as {false, true} shows the publisher gives its current false on
  // subscribing and true only once, although the screen appears twice.
  auto subscription = screen->isFirstAppeared.publisher().sink(
      [&firstAppeared](bool value) { firstAppeared.push_back(value); });
  std::vector<bool> appearedSeenByFirst;
  // Reads isAppeared from inside the isFirstAppeared callback. The expected {true} means
  // isAppeared is already set when isFirstAppeared turns true.
  auto check = screen->isFirstAppeared.publisher().sink([&](bool value) {
    if (value) appearedSeenByFirst.push_back(screen->isAppeared.value());
  });

  EXPECT_FALSE(screen->isAppeared.value());
  window->setRootViewController(screen);
  window->makeKeyAndVisible();
  MainQueue::shared().runUntilIdle();
  struct Step {
    bool appear;
    bool appeared;
  };
  // Each begin/end pair sets isAppeared to the transition's direction, while isFirstAppeared, once
  // true, stays true through the disappearance.
  for (const Step& step : {Step{true, true}, Step{false, false}, Step{true, true}}) {
    if (step.appear) {
      screen->beginAppearanceTransition(true, false);
      screen->endAppearanceTransition();
    } else {
      screen->beginAppearanceTransition(false, false);
      screen->endAppearanceTransition();
    }
    EXPECT_EQ(screen->isAppeared.value(), step.appeared);
    EXPECT_TRUE(screen->isFirstAppeared.value());
  }
  EXPECT_EQ(firstAppeared, (std::vector<bool>{false, true}));
  EXPECT_EQ(appearedSeenByFirst, std::vector<bool>{true});
  // A BaseViewController itself hides the home indicator and allows portrait only.
  EXPECT_TRUE(screen->prefersHomeIndicatorAutoHidden());
  EXPECT_EQ(screen->supportedInterfaceOrientations(), UIInterfaceOrientationMask::portrait);
}

TEST_F(BaseControllersTest, StrongTransitioningDelegateIsHeldAndInstalled) {
  auto screen = std::make_shared<BaseViewController>();
  std::weak_ptr<CrossDissolveTransitioningDelegate> weak;
  {
    auto delegate = std::make_shared<CrossDissolveTransitioningDelegate>(0.25);
    weak = delegate;
    screen->setStrongTransitioningDelegate(delegate);
  }
  // The delegate's only other owner went out of scope, so it is alive only through the strong
  // reference the controller keeps beside the weak transitioningDelegate.
  ASSERT_FALSE(weak.expired()) << "kept alive by the controller";
  EXPECT_EQ(screen->transitioningDelegate.lock(), weak.lock());
  // Passing null drops that last strong owner, so both the local weak pointer and
  // transitioningDelegate expire.
  screen->setStrongTransitioningDelegate(nullptr);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(screen->transitioningDelegate.lock(), nullptr);
}

}  // namespace
}  // namespace tz

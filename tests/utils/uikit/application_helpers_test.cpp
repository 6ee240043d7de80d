/*
 * Checks the application helpers. They find the first foreground scene, its key window and the
 * topmost presented controller, present on top of that controller, push a style override to
 * windows, open URLs only after asking, and read screen metrics and safe-area insets. Tests use
 * the UIKitHelpersTest members scene_, tracker_ and opener_ and its showInKeyWindow helper. Extra
 * scenes are connected to UIApplication::shared() through connectScene.
 */
#include "utils/uikit/application_helpers.h"

#include <gtest/gtest.h>

#include "foundation/url.h"
#include "tests/utils/uikit/uikit_test_fixture.h"
#include "uikit/screen.h"
#include "utils/uikit/screen_metrics.h"

namespace tz {
namespace {

using testing::UIKitHelpersTest;

class ApplicationHelpersTest : public UIKitHelpersTest {};

// Makes a window scene in the given activation state, connects it to the shared application, and
// returns it for identity checks.
std::shared_ptr<UIWindowScene> connectScene(UISceneActivationState state) {
  auto scene = std::make_shared<UIWindowScene>();
  scene->setActivationState(state);
  UIApplication::shared().connect(scene);
  return scene;
}

TEST_F(ApplicationHelpersTest, ActiveSceneIsTheFirstInTheForeground) {
  auto& app = UIApplication::shared();
  // No foreground scene is connected yet, so there is no active scene.
  EXPECT_EQ(activeScene(app), nullptr);
  auto background = connectScene(UISceneActivationState::background);
  auto unattached = connectScene(UISceneActivationState::background);
  // The scene is moved to unattached after connecting; neither background nor unattached counts as
  // foreground.
  unattached->setActivationState(UISceneActivationState::unattached);
  EXPECT_EQ(activeScene(app), nullptr);
  auto inactive = connectScene(UISceneActivationState::foregroundInactive);
  auto active = connectScene(UISceneActivationState::foregroundActive);
  // Both inactive and active are in the foreground; inactive was connected first and is returned,
  // so connection order decides, not the degree of activity.
  EXPECT_EQ(activeScene(app), inactive);
  EXPECT_EQ(activeWindowScene(app), inactive);

  // A scene that shows no windows is active but not a window scene.
  UIApplication::shared().reset();
  // A plain UIScene in the foreground is found by activeScene. It is not a window scene, so the
  // window-scene and key-window lookups give null.
  auto plain = std::make_shared<UIScene>();
  plain->setActivationState(UISceneActivationState::foregroundActive);
  app.connect(plain);
  EXPECT_EQ(activeScene(app), plain);
  EXPECT_EQ(activeWindowScene(app), nullptr);
  EXPECT_EQ(activeKeyWindow(app), nullptr);
}

// A second, non-key window in the same scene must not change the key window. topmostPresented
// follows presented controllers from root to the end of the chain, and a controller presenting
// nothing is its own top.
TEST_F(ApplicationHelpersTest, KeyWindowAndTopControllerFollowPresentations) {
  auto& app = UIApplication::shared();
  auto root = std::make_shared<UIViewController>();
  auto window = showInKeyWindow(root);
  auto other = std::make_shared<UIWindow>();
  other->setWindowScene(scene_);  // in the scene, not key
  // Confirms the extra window really joined scene_, so the key-window check has two windows to
  // choose between.
  ASSERT_EQ(scene_->windows().size(), 2u);
  EXPECT_EQ(activeKeyWindow(app), window);
  EXPECT_EQ(topViewController(app), root);

  auto first = std::make_shared<UIViewController>();
  auto second = std::make_shared<UIViewController>();
  root->present(first, false);
  first->present(second, false);
  EXPECT_EQ(topmostPresented(root), second);
  EXPECT_EQ(topmostPresented(second), second);
  EXPECT_EQ(topViewController(app), second);
}

// A key window with no root gives no top controller. Once the scene is in the background no key
// window is found, so the root set meanwhile is never reached.
TEST_F(ApplicationHelpersTest, NoTopControllerWithoutForegroundSceneOrRoot) {
  auto& app = UIApplication::shared();
  auto window = showInKeyWindow(nullptr);
  EXPECT_EQ(activeKeyWindow(app), window);
  EXPECT_EQ(topViewController(app), nullptr);

  window->setRootViewController(std::make_shared<UIViewController>());
  scene_->setActivationState(UISceneActivationState::background);
  EXPECT_EQ(activeKeyWindow(app), nullptr);
  EXPECT_EQ(topViewController(app), nullptr);
}

// With no key window, presentOnTop presents nothing, skips the completion and reports an assertion
// domain to tracker_. Once a sheet is presented over root, the alert is presented from the sheet
// and the completion runs.
TEST_F(ApplicationHelpersTest, PresentOnTopPresentsFromTheTopOrReports) {
  auto alert = std::make_shared<UIViewController>();
  bool completed = false;
  presentOnTop(alert, false, [&] { completed = true; });
  EXPECT_FALSE(completed);
  EXPECT_EQ(alert->presentingViewController(), nullptr);
  EXPECT_EQ(
      tracker_.domains(),
      std::vector<std::string>{"[Assertion]: No Application Root View Controller To Push From"});

  auto root = std::make_shared<UIViewController>();
  auto window = showInKeyWindow(root);
  auto sheet = std::make_shared<UIViewController>();
  root->present(sheet, false);
  presentOnTop(alert, false, [&] { completed = true; });
  EXPECT_TRUE(completed);
  EXPECT_EQ(alert->presentingViewController(), sheet);
  // Still one error, the one from the first call, so the successful call reported none.
  EXPECT_EQ(tracker_.errors().size(), 1u);
}

// The override reaches windows of every connected window scene, background or foreground; a window
// in no scene keeps unspecified.
TEST_F(ApplicationHelpersTest, StyleOverrideReachesEveryWindowOfEveryWindowScene) {
  auto& app = UIApplication::shared();
  auto a = std::make_shared<UIWindow>();
  a->setWindowScene(connectScene(UISceneActivationState::background));
  auto b = std::make_shared<UIWindow>();
  b->setWindowScene(connectScene(UISceneActivationState::foregroundActive));
  auto loose = std::make_shared<UIWindow>();
  overrideUserInterfaceStyle(app, UIUserInterfaceStyle::dark);
  EXPECT_EQ(a->overrideUserInterfaceStyle(), UIUserInterfaceStyle::dark);
  EXPECT_EQ(b->overrideUserInterfaceStyle(), UIUserInterfaceStyle::dark);
  // The window's trait collection picks up the override as well.
  EXPECT_EQ(b->traitCollection().userInterfaceStyle, UIUserInterfaceStyle::dark);
  EXPECT_EQ(loose->overrideUserInterfaceStyle(), UIUserInterfaceStyle::unspecified);
}

// Both helpers ask opener_ first. When canOpenResult is false they return false and the opened
// count stays at 2.
TEST_F(ApplicationHelpersTest, OpeningAsksFirst) {
  auto& app = UIApplication::shared();
  auto url = *URL::parse("https://example.com/page");
  EXPECT_TRUE(openIfPossible(app, url));
  EXPECT_TRUE(openSettings(app));
  ASSERT_EQ(opener_->opened.size(), 2u);
  EXPECT_EQ(opener_->opened[0], url);
  EXPECT_EQ(opener_->opened[1].absoluteString(), UIApplicationOpenSettingsURLString);

  opener_->canOpenResult = false;
  EXPECT_FALSE(openIfPossible(app, url));
  EXPECT_FALSE(openSettings(app));
  EXPECT_EQ(opener_->opened.size(), 2u);
}

// 375 x 667 counts as small and narrow, while 376 x 668 is neither. screenPixel is 1/scale, e.g.
// 0.5 at scale 2, and the minimum side is the width in these portrait sizes.
TEST_F(ApplicationHelpersTest, ScreenMetricsAtTheirThresholds) {
  struct Case {
    Size size;
    double scale;
    bool small;
    bool narrow;
  };
  const Case cases[] = {
      {{375, 667}, 2, true, true},
      {{376, 668}, 3, false, false},
      {{390, 844}, 3, false, false},
  };
  for (const auto& c : cases) {
    UIScreen::main().configure(c.size, c.scale, {});
    SCOPED_TRACE(c.size.height);
    EXPECT_EQ(screenIsSmall(), c.small);
    EXPECT_EQ(screenIsNarrow(), c.narrow);
    EXPECT_DOUBLE_EQ(screenPixel(), 1 / c.scale);
    EXPECT_DOUBLE_EQ(screenMinSide(), c.size.width);
  }
  UIScreen::main().setUserInterfaceStyle(UIUserInterfaceStyle::dark);
  EXPECT_EQ(screenUserInterfaceStyle(), UIUserInterfaceStyle::dark);
}

// Before any key window there is no top inset and the insets are zero. A key window takes the
// screen's safe-area insets. After the screen is reconfigured to 375 x 667 and the window is laid
// out again, it has no top inset.
TEST_F(ApplicationHelpersTest, KeyWindowSafeArea) {
  EXPECT_FALSE(hasTopSafeAreaInset());
  EXPECT_EQ(keyWindowSafeAreaInsets(), EdgeInsets{});
  auto window = showInKeyWindow(std::make_shared<UIViewController>());
  EXPECT_TRUE(hasTopSafeAreaInset());
  EXPECT_EQ(keyWindowSafeAreaInsets(), UIScreen::main().safeAreaInsets());
  UIScreen::main().configure({375, 667}, 2, {});
  window->layoutIfNeeded();
  EXPECT_FALSE(hasTopSafeAreaInset());
}

}  // namespace
}  // namespace tz

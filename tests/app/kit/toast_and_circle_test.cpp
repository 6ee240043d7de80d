/*
 * Tests the toast views and two small layout views inside a real window and screen. The fixture
 * resets the main screen, puts an empty view controller at the root of a key window and lays it
 * out, so toasts can be shown on that controller's view. Time is driven by advancing the main
 * queue: show() slides a toast in, a timer of the given duration dismisses it, and the exit
 * animation removes it from its superview at the end. Tests trace that timeline and then check
 * dismissing by tap or swipe, the blur rebuilt on an appearance change, the shared "Copied" toast,
 * and the layout of CircleView and UILoadingView.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/kit/circle_view.h"
#include "app/kit/symbol_toast_view.h"
#include "app/kit/toast_view.h"
#include "app/kit/ui_loading_view.h"
#include "app/resources/icon_rendering.h"
#include "app/resources/image_assets.h"
#include "kit_test_support.h"
#include "uikit/application.h"
#include "uikit/screen.h"
#include "uikit/touch_driver.h"
#include "uikit/view_controller.h"
#include "uikit/window.h"

namespace tz {
namespace {

class ToastTest : public testing::KitViewTest {
 protected:
  ToastTest() {
    // The screen is reset first so the window below is laid out against the default main screen.
    UIScreen::main().reset();
    window->setRootViewController(std::make_shared<UIViewController>());
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
  }
  ~ToastTest() override {
    // Draining the queue lets any pending animation or timer finish before the application state
    // is reset for the next test.
    MainQueue::shared().runUntilIdle();
    UIApplication::shared().reset();
  }
  std::shared_ptr<UIView> screen() { return window->rootViewController()->view(); }
  static void advance(double seconds) { MainQueue::shared().advance(seconds); }
  // A view counts as in place when its on-screen transform is identity, that is, no slide offset
  // remains.
  static bool inPlace(const UIView& view) { return view.presentationTransform().isIdentity(); }

  std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
};

TEST_F(ToastTest, ShowsUnderTheTopSafeAreaAndLeavesAfterItsDuration) {
  auto toast = std::make_shared<ToastView>();
  toast->show(screen(), true, 3);
  EXPECT_TRUE(toast->displayed());
  EXPECT_EQ(toast->superview(), screen());
  // 115 = (390 − 160) / 2 centres the 160-wide toast; it sits 10 points under the 47-point y
  // offset that the expectation writes out.
  EXPECT_EQ(toast->frame(), Rect(115, 47 + 10, 160, 50));
  // The toast's right edge is at 115 + 160 = 275, so moving it up by 275 starts it off the top.
  EXPECT_EQ(toast->presentationTransform(), AffineTransform::translation(0, -275))
      << "starts above, moved up by the right edge's x";
  // 25 is half the 50-point height, giving rounded ends.
  EXPECT_EQ(toast->blurView()->layer().cornerRadius, 25);

  advance(0.6);
  EXPECT_TRUE(inPlace(*toast)) << "slid in";
  // Total time is now 3.1 s, past the 3 s duration given to show().
  advance(2.5);
  EXPECT_FALSE(toast->displayed()) << "the timer dismissed it at 3 s";
  EXPECT_EQ(toast->superview(), screen()) << "still leaving";
  EXPECT_EQ(HapticLog::shared().records().size(), 0u) << "the timer plays no haptic";
  advance(0.8);
  // At 3.9 s the exit has finished and the toast is gone from the screen.
  EXPECT_EQ(toast->superview(), nullptr) << "removed at the end of its exit";
}

TEST_F(ToastTest, ShowingAgainWhileShownChangesNothingAndWhileLeavingKeepsIt) {
  auto toast = std::make_shared<ToastView>();
  toast->show(screen(), false, 3);
  EXPECT_TRUE(inPlace(*toast)) << "without animation it is in place at once";
  advance(2);
  // Showing again at 2 s while still displayed neither moves the toast nor restarts its timer.
  toast->show(screen(), true, 3);
  advance(1.1);
  EXPECT_FALSE(toast->displayed()) << "the first timer still ends it";

  // The toast is now 0.4 s into its exit.
  advance(0.3);  // leaving
  // Showing during the exit brings it back and restarts its 3 s timer from 3.4 s.
  toast->show(screen(), true, 3);
  EXPECT_TRUE(toast->displayed());
  advance(1);
  EXPECT_EQ(toast->superview(), screen()) << "the first exit does not remove it";
  EXPECT_TRUE(toast->displayed());
  advance(1.9);
  // 3.4 + 3 = 6.4: at 6.3 s the restarted timer has not yet fired.
  EXPECT_TRUE(toast->displayed()) << "its timer started again";
  advance(0.2);
  // At 6.5 s the restarted timer has dismissed it.
  EXPECT_FALSE(toast->displayed());
  advance(0.8);
  EXPECT_EQ(toast->superview(), nullptr);
}

TEST_F(ToastTest, TapOrUpwardSwipeDismissesWithAHaptic) {
  struct Case {
    const char* name;
    bool swipe;
    bool vibrationOn;
    std::size_t haptics;
  };
  // Tap and upward swipe each dismiss with one haptic; with vibration off the tap still dismisses
  // but records none.
  for (const Case& c : {Case{"tap", false, true, 1}, Case{"swipe up", true, true, 1},
                        Case{"tap, vibration off", false, false, 0}}) {
    SCOPED_TRACE(c.name);
    HapticLog::shared().clear();
    settings->vibrationOn = c.vibrationOn;
    auto toast = std::make_shared<ToastView>();
    // Shown without animation so the toast is at its final place when the touch driver aims at its
    // centre.
    toast->show(screen(), false, 3);
    TouchDriver driver(window);
    const Point centre = driver.centerOf(*toast);
    if (c.swipe) {
      // An 80-point drag upward over 5 steps lasting 0.1 s.
      driver.drag(centre, centre.offsetBy(0, -80), 5, 0.1);
    } else {
      driver.tap(centre);
    }
    EXPECT_FALSE(toast->displayed());
    EXPECT_EQ(HapticLog::shared().records().size(), c.haptics);
    // Dismissing by touch invalidates the hide timer, so it cannot dismiss the toast again later.
    EXPECT_FALSE(toast->hideTimer()->isValid()) << "the timer will not fire";
    // 0.8 s covers the exit, after which the toast is removed.
    advance(0.8);
    EXPECT_EQ(toast->superview(), nullptr);
  }
  // Hiding a toast that is not shown still plays the haptic.
  HapticLog::shared().clear();
  settings->vibrationOn = true;
  ToastView().hide();
  EXPECT_EQ(haptics(), 1u);
}

TEST_F(ToastTest, AppearanceChangeRebuildsTheBlurWithTheOtherStyle) {
  auto toast = std::make_shared<ToastView>();
  toast->show(screen(), false, 3);
  const auto& blur = *toast->blurView();
  ASSERT_TRUE(blur.effect());
  // In the light style the blur uses extraLight at 0.75 strength.
  EXPECT_EQ(blur.effect()->style, UIBlurEffect::Style::extraLight);
  EXPECT_NEAR(blur.effectStrength(), 0.75, 1e-9);
  const auto before = blur.animator();

  // Overriding the window's style propagates to the toast, which rebuilds its blur.
  window->setOverrideUserInterfaceStyle(UIUserInterfaceStyle::dark);
  ASSERT_TRUE(blur.effect());
  EXPECT_EQ(blur.effect()->style, UIBlurEffect::Style::dark);
  EXPECT_NEAR(blur.effectStrength(), 0.75, 1e-9);
  // A rebuilt blur has a new animator, while its 0.75 strength is kept.
  EXPECT_NE(blur.animator(), before);
  EXPECT_EQ(toast->blurView()->layer().borderColor.resolved(UIUserInterfaceStyle::dark),
            Color::fromRGB(0x38383A));
  EXPECT_EQ(toast->shadowView()->layer().shadowColor, Color::white(0, 0.15));
}

TEST_F(ToastTest, CopiedToastIsSharedAndLaysOutItsSymbolAndTitle) {
  const auto& copied = SymbolToastView::copied();
  // copied() hands out the same object on each call, shown by equal addresses.
  EXPECT_EQ(&SymbolToastView::copied(), &copied);
  EXPECT_EQ(copied->titleLabel()->text(), "Copied");
  ASSERT_TRUE(copied->iconView()->image());
  EXPECT_EQ(copied->iconView()->image()->size(), (Size{22, 22}));
  // The symbol is bold: it covers clearly more than the regular symbol does.
  auto ink = [](const Image& image) {
    double sum = 0;
    const auto& bytes = image.bitmap()->bytes;
    for (std::size_t i = 3; i < bytes.size(); i += 4) sum += bytes[i] / 255.0;
    return sum;
  };
  const Image& icon = *copied->iconView()->image();
  // The plain symbol rendered at the same size and scale as the toast icon, for comparison.
  const Image regular =
      renderIcon(*symbolImage("doc.on.doc"), Size{22, 22}, icon.scale(), IconPalette{});
  EXPECT_GT(ink(icon), ink(regular) * 1.25);
  copied->show(screen(), true, 3);
  // 7.5 = (50 − 35) / 2 centres the 35-point icon vertically in the 50-point toast.
  EXPECT_EQ(copied->iconView()->frame(), Rect(15, 7.5, 35, 35));
  // The label starts at 15 + 35 = 50, right after the icon, and takes 90 of the remaining width.
  EXPECT_EQ(copied->titleLabel()->frame(), Rect(50, 0, 90, 50));
  // 4 s covers the 3 s timer plus the exit, so the shared toast is removed again.
  advance(4);
  EXPECT_EQ(copied->superview(), nullptr);
}

TEST_F(ToastTest, CircleAndLoadingViewsLayOutTheirContent) {
  auto circle = std::make_shared<CircleView>(Color(1, 0, 0), 30, 4);
  // Twice the radius of 30 gives 60×60.
  EXPECT_EQ(circle->intrinsicContentSize(), (Size{60, 60}));
  circle->setFrame(Rect(0, 0, 100, 80));
  screen()->addSubview(circle);
  circle->layoutIfNeeded();
  // The 60×60 circle is centred in 100×80: x = (100 − 60) / 2 = 20, y = (80 − 60) / 2 = 10.
  EXPECT_EQ(circle->contentView()->frame(), Rect(20, 10, 60, 60));
  EXPECT_EQ(circle->contentView()->layer().cornerRadius, 30);
  EXPECT_EQ(circle->contentView()->layer().borderWidth, 4);
  EXPECT_EQ(circle->contentView()->layer().borderColor, Color(1, 0, 0));

  auto loading = std::make_shared<UILoadingView>(Rect(0, 0, 200, 100));
  screen()->addSubview(loading);
  loading->layoutIfNeeded();
  EXPECT_TRUE(loading->loadingView()->isAnimating());
  // The spinner is centred at half of the 200×100 frame.
  EXPECT_EQ(loading->loadingView()->center(), (Point{100, 50}));
  ASSERT_TRUE(loading->backgroundColor());
  // The background is checked only by its alpha, 0.75.
  EXPECT_NEAR(loading->backgroundColor()->alpha(), 0.75, 1e-9);
}

}  // namespace
}  // namespace tz

/*
 * Checks that layout requested in a window is deferred to the next turn of the main queue and
 * merged into one pass. The same window-owned pass also covers safe area and screen changes.
 * CountingView counts passes of the controller's root view, and BannerController pins a 40-high
 * banner to the safe area so that its frame shows which insets were applied. The tests inspect the
 * queue's pending count, so they depend on each deferred pass being one queued task.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "uikit_fixture.h"

namespace tz {
namespace {

using testing::expectFrame;

// Counts layout passes and still runs the base layout, so constraint-based subviews keep being
// positioned.
class CountingView : public UIView {
 public:
  using UIView::UIView;
  void layoutSubviews() override {
    ++layouts;
    UIView::layoutSubviews();
  }
  int layouts = 0;
};

class BannerController : public UIViewController {
 public:
  // Installing a CountingView as the root view is what makes the cast in counting() valid.
  void loadView() override { setView(std::make_shared<CountingView>()); }
  void viewDidLoad() override {
    banner->setTranslatesAutoresizingMaskIntoConstraints(false);
    view()->addSubview(banner);
    auto guide = view()->safeAreaLayoutGuide();
    NSLayoutConstraint::activate({banner->topAnchor().constraintEqualTo(guide->topAnchor()),
                                  banner->leftAnchor().constraintEqualTo(guide->leftAnchor()),
                                  banner->rightAnchor().constraintEqualTo(guide->rightAnchor()),
                                  banner->heightAnchor().constraintEqualToConstant(40)});
  }
  // Valid only for views installed by loadView above.
  CountingView& counting() { return static_cast<CountingView&>(*view()); }
  std::shared_ptr<UIView> banner = std::make_shared<UIView>();
};

class DeferredLayoutTest : public testing::UIKitTest {};

// Each change is laid out on the next turn of the main queue with no call
// to layoutIfNeeded, and many changes in one turn ask for one pass.
TEST_F(DeferredLayoutTest, ChangesAreLaidOutOnTheNextTurnOnce) {
  // One way of invalidating layout, and the banner frame expected once the deferred pass has run.
  struct Case {
    const char* name;
    std::function<void(BannerController&, UIWindow&)> change;
    Rect banner;
  };
  // Default banner: top inset 47, full 390 width. Extra top 20 gives 67. Screen insets 59 top and
  // 10 at each side give x 10, y 59 and width 390 − 20 = 370. A 300-wide window gives width 300.
  // The several-requests case ends at 47 + 10 = 57.
  const std::vector<Case> cases{
      {"additional safe area",
       [](BannerController& c, UIWindow&) {
         c.setAdditionalSafeAreaInsets({20, 0, 0, 0});
       },
       {0, 67, 390, 40}},
      {"screen safe area",
       [](BannerController&, UIWindow&) {
         UIScreen::main().configure({390, 844}, 3, {59, 10, 34, 10});
       },
       {10, 59, 370, 40}},
      {"window size",
       [](BannerController&, UIWindow& w) {
         w.setFrame({0, 0, 300, 600});
       },
       {0, 47, 300, 40}},
      {"several requests in one turn",
       [](BannerController& c, UIWindow&) {
         c.setAdditionalSafeAreaInsets({5, 0, 0, 0});
         c.view()->setNeedsLayout();
         c.banner->setNeedsLayout();
         c.setAdditionalSafeAreaInsets({10, 0, 0, 0});
       },
       {0, 57, 390, 40}},
  };
  for (const Case& c : cases) {
    // The screen is reset on each turn and again at the end, so the case that reconfigures it does
    // not leak into later cases or tests.
    UIScreen::main().reset();
    auto controller = std::make_shared<BannerController>();
    auto window = showInWindow(controller);
    // Lets the initial layout finish, so the count and frame below start from a settled window.
    MainQueue::shared().runUntilIdle();
    expectFrame(controller->banner->frame(), {0, 47, 390, 40}, c.name);
    const int before = controller->counting().layouts;

    c.change(*controller, *window);
    // The change must only schedule work: no pass yet, and exactly one queued task even for the
    // case that asks four times.
    EXPECT_EQ(controller->counting().layouts, before) << c.name << ": laid out at once";
    EXPECT_EQ(MainQueue::shared().pendingCount(), 1u) << c.name;
    MainQueue::shared().runUntilIdle();
    expectFrame(controller->banner->frame(), c.banner, c.name);
    EXPECT_GT(controller->counting().layouts, before) << c.name;

    // Nothing left to do afterwards.
    const int after = controller->counting().layouts;
    // Running the queue again finds nothing to do and lays out nothing more.
    EXPECT_EQ(MainQueue::shared().pendingCount(), 0u) << c.name;
    MainQueue::shared().runUntilIdle();
    EXPECT_EQ(controller->counting().layouts, after) << c.name;
    // A later request on the same window gets its own pass.
    controller->view()->setNeedsLayout();
    MainQueue::shared().runUntilIdle();
    EXPECT_EQ(controller->counting().layouts, after + 1) << c.name;
  }
  UIScreen::main().reset();
}

// A view that asks again from its own layout does not keep the queue busy.
TEST_F(DeferredLayoutTest, ViewThatAlwaysAsksAgainDoesNotSpin) {
  class Restless : public UIView {
   public:
    using UIView::UIView;
    // Asks for layout again during its own pass.
    void layoutSubviews() override {
      ++layouts;
      setNeedsLayout();
    }
    int layouts = 0;
  };
  auto window = std::make_shared<UIWindow>(Rect{0, 0, 100, 100});
  auto restless = std::make_shared<Restless>(Rect{0, 0, 10, 10});
  window->addSubview(restless);
  // The request made during its own pass is not queued again, so there is one pass and nothing
  // pending.
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(restless->layouts, 1);
  EXPECT_EQ(MainQueue::shared().pendingCount(), 0u);
  // A pass the queue dropped unrun does not block the next request.
  restless->setFrame({0, 0, 20, 20});
  // The first resize queued a pass, and the reset drops it unrun. Reaching 2 passes shows that the
  // second resize queued a new one.
  MainQueue::resetForTesting();
  restless->setFrame({0, 0, 30, 30});
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(restless->layouts, 2);
}

// Views outside a window lay out only when asked.
TEST_F(DeferredLayoutTest, ViewsOutsideAWindowWaitForLayoutIfNeeded) {
  // The view has no window, so running the queue lays it out zero times. Only layoutIfNeeded runs
  // a pass.
  auto view = std::make_shared<CountingView>(Rect{0, 0, 50, 50});
  view->setNeedsLayout();
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(view->layouts, 0);
  view->layoutIfNeeded();
  EXPECT_EQ(view->layouts, 1);
}

}  // namespace
}  // namespace tz

/*
 * Tests TabBarViewController driven by a RowTabBar test bar 60 points high and CountingController
 * children, all built through the fixture's make. Expected frames assume a 390 by 844 screen with
 * safe-area insets of 47 at the top and 34 at the bottom, and are checked for each ChildLayout and
 * TabPivot. Further tests follow selection from a simulated tap through hit testing into the bar,
 * the delegate and the child containment. Other tests check that invalid selections produce
 * tracker_ reports and leave state unchanged, that status-bar and home-indicator questions are
 * forwarded to the shown child, that replacing tabs keeps the selected index, and that a selection
 * made before the view loads is applied on the first load.
 */
#include "utils/uikit/tab_bar_view_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/utils/uikit/test_tab_bar.h"
#include "tests/utils/uikit/uikit_test_fixture.h"
#include "uikit/touch_driver.h"
#include "utils/uikit/icon_tab_bar_item_view.h"

namespace tz {
namespace {

using testing::expectRect;
using testing::RowTabBar;
using testing::UIKitHelpersTest;
using Layout = TabBarViewController::ChildLayout;
using Pivot = TabBarViewController::TabPivot;

// Bar height handed to RowTabBar; expected bar frames and safe-area insets below are derived from
// it.
constexpr double kBarHeight = 60;

// Counts how often it is attached to and detached from a parent.
class CountingController : public UIViewController {
 public:
  // Counts attach and detach separately: a non-null parent means the child was attached, null
  // means it was detached. Tests compare these counts to see whether a child was re-parented.
  void didMoveToParent(UIViewController* parent) override {
    UIViewController::didMoveToParent(parent);
    (parent ? attached : detached) += 1;
  }
  // Lets a test choose the answer the tab controller should forward when asked whether to hide the
  // status bar.
  bool prefersStatusBarHidden() const override { return hidesStatusBar; }
  int attached = 0;
  int detached = 0;
  bool hidesStatusBar = false;
};

class RecordingDelegate : public TabBarViewControllerDelegate {
 public:
  // Records selectedIndex at callback time; "select scan while 0" shows the delegate hears of a
  // new selection before the index changes.
  void didSelectTab(TabBarViewController& controller, const TabBarItem& tab) override {
    events.push_back("select " + tab.id + " while " + std::to_string(controller.selectedIndex()));
  }
  void didReselectTab(TabBarViewController& controller, const TabBarItem& tab) override {
    events.push_back("reselect " + tab.id + " while " + std::to_string(controller.selectedIndex()));
  }
  std::vector<std::string> events;
};

class TabBarViewControllerTest : public UIKitHelpersTest {
 protected:
  // Replaces bar_ and children_ on every call, so loops that build several controllers always
  // check the latest one; children_[i] is the child of tab ids[i].
  std::shared_ptr<TabBarViewController> make(Layout layout, bool increases, Pivot pivot,
                                             std::vector<std::string> ids = {"chat", "scan",
                                                                             "settings"}) {
    bar_ = std::make_shared<RowTabBar>(kBarHeight);
    children_.clear();
    std::vector<TabBarItem> tabs;
    for (const auto& id : ids) {
      auto child = std::make_shared<CountingController>();
      children_.push_back(child);
      tabs.push_back({id, child, IconTabBarItemView::make(id, std::nullopt)});
    }
    return std::make_shared<TabBarViewController>(layout, increases, pivot, bar_, tabs);
  }

  std::shared_ptr<RowTabBar> bar_;
  std::vector<std::shared_ptr<CountingController>> children_;
};

// Worked numbers: the bar's top is 844 - 34 - 60 = 750. A bottom pivot stretches the bar to the
// screen bottom (height 94), while bottomSafeArea keeps it at 60. A pinned layout with offset 8
// ends the content at 742. A top pivot gives a bar height of 47 + 60 = 107, and the content starts
// at 107 + 8 = 115 with height 729. A full-height layout gives the content the whole 844.
TEST_F(TabBarViewControllerTest, BarAndContentFramesFollowLayoutAndPivot) {
  // Screen 390 x 844 with a safe area of 47 at the top and 34 at the bottom.
  struct Case {
    const char* name;
    Layout layout;
    Pivot pivot;
    Rect bar;
    Rect content;
  };
  const Case cases[] = {
      {"pinned bottom", Layout::barPinned(8), Pivot::bottom, {0, 750, 390, 94}, {0, 0, 390, 742}},
      {"pinned bottom safe",
       Layout::barPinned(8),
       Pivot::bottomSafeArea,
       {0, 750, 390, 60},
       {0, 0, 390, 742}},
      {"pinned top", Layout::barPinned(8), Pivot::top, {0, 0, 390, 107}, {0, 115, 390, 729}},
      {"pinned top safe",
       Layout::barPinned(8),
       Pivot::topSafeArea,
       {0, 47, 390, 60},
       {0, 115, 390, 729}},
      {"full bottom", Layout::fullHeight(), Pivot::bottom, {0, 750, 390, 94}, {0, 0, 390, 844}},
      {"full top safe",
       Layout::fullHeight(),
       Pivot::topSafeArea,
       {0, 47, 390, 60},
       {0, 0, 390, 844}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto controller = make(c.layout, false, c.pivot);
    auto window = showInKeyWindow(controller);
    window->layoutIfNeeded();
    auto root = controller->view();
    // The bar's frame is measured in the controller's root view, so the comparison holds wherever
    // the bar sits in the view hierarchy.
    expectRect(bar_->convertRectTo(bar_->bounds(), root.get()), c.bar, "bar");
    expectRect(controller->containerView()->frame(), c.content, "container");
    // The shown child fills the content area.
    auto child = controller->showedController()->view();
    expectRect(child->convertRectTo(child->bounds(), root.get()), c.content, "child");
  }
}

TEST_F(TabBarViewControllerTest, PinnedContentEndsEightPointsAboveTheBar) {
  auto controller = make(Layout::barPinned(8), false, Pivot::bottom);
  auto window = showInKeyWindow(controller);
  auto root = controller->view();
  Rect bar = bar_->convertRectTo(bar_->bounds(), root.get());
  Rect content = controller->containerView()->frame();
  // 750 - 742 gives the gap of 8 passed to barPinned.
  EXPECT_NEAR(bar.minY() - content.maxY(), 8, 1e-9);
  // The bar's top lies the bar height above the safe-area bottom.
  EXPECT_NEAR(bar.minY(), 844 - 34 - kBarHeight, 1e-9);
  EXPECT_NEAR(bar.maxY(), 844, 1e-9);
}

// With a full-height layout and increases set, each child shown gets the bar height as its
// additional bottom inset, for both pivots. Child 1's own insets {5,6,7,8} keep their top, left
// and right values, and the bottom becomes 60 rather than 7 + 60. Visiting 1, 2, 0 and 1 again
// shows the inset is still in place when a tab is selected a second time.
TEST_F(TabBarViewControllerTest, FullHeightGivesEveryShownChildTheBarAsBottomSafeArea) {
  for (Pivot pivot : {Pivot::bottom, Pivot::top}) {
    SCOPED_TRACE(static_cast<int>(pivot));
    auto controller = make(Layout::fullHeight(), true, pivot);
    children_[1]->setAdditionalSafeAreaInsets({5, 6, 7, 8});
    auto window = showInKeyWindow(controller);
    for (int index : {1, 2, 0, 1}) {
      controller->selectTabAtIndex(index, false);
      window->layoutIfNeeded();
      auto& child = *children_[static_cast<std::size_t>(index)];
      EXPECT_DOUBLE_EQ(child.additionalSafeAreaInsets().bottom, kBarHeight) << index;
      if (index == 1) {
        EXPECT_EQ(child.additionalSafeAreaInsets(), (EdgeInsets{5, 6, kBarHeight, 8}));
      }
    }
    if (pivot == Pivot::bottom) {
      // Solved: the child's view covers the screen, its safe area ends at the bar's top.
      EXPECT_DOUBLE_EQ(children_[1]->view()->safeAreaInsets().bottom, 34 + kBarHeight);
    }
  }
}

TEST_F(TabBarViewControllerTest, PinnedOrNotIncreasingLeavesSafeAreaAlone) {
  // Either a pinned layout or a false increases flag means no child receives an added inset.
  const std::pair<Layout, bool> cases[] = {{Layout::barPinned(8), true},
                                           {Layout::fullHeight(), false}};
  for (const auto& [layout, increases] : cases) {
    auto controller = make(layout, increases, Pivot::bottom);
    auto window = showInKeyWindow(controller);
    controller->selectTabAtIndex(1, false);
    EXPECT_EQ(children_[0]->additionalSafeAreaInsets(), EdgeInsets{});
    EXPECT_EQ(children_[1]->additionalSafeAreaInsets(), EdgeInsets{});
  }
}

TEST_F(TabBarViewControllerTest, TapThroughHitTestingSelectsTheTab) {
  auto controller = make(Layout::fullHeight(), true, Pivot::bottom);
  auto delegate = std::make_shared<RecordingDelegate>();
  controller->delegate = delegate;
  auto window = showInKeyWindow(controller);
  TouchDriver driver(window);
  auto items = bar_->items();
  ASSERT_EQ(items.size(), 3u);
  // Equal-width items along the bar.
  Rect second = items[1]->convertRectTo(items[1]->bounds(), window.get());
  // Three equal items across 390 points are 130 wide each, so the second one starts at x 130 and
  // sits at the bar's y of 750.
  expectRect(second, {130, 750, 130, kBarHeight}, "second item");

  std::vector<int> handled;
  auto barHandler = items[1]->tapHandler();
  // Wraps the item's existing tap handler so the test can see that the tap reached item 1 and
  // still passed on to the bar's original handler.
  items[1]->setTapHandler([&](TabBarItemViewable& item) {
    handled.push_back(1);
    barHandler(item);
  });
  auto hit = driver.tap(Point{second.midX(), second.midY()});
  ASSERT_NE(hit, nullptr);
  EXPECT_TRUE(hit == items[1] || hit->isDescendantOf(items[1].get()));
  EXPECT_EQ(handled, std::vector<int>{1});
  EXPECT_EQ(delegate->events, std::vector<std::string>{"select scan while 0"});
  EXPECT_EQ(controller->selectedIndex(), 1);
  EXPECT_EQ(controller->showedController(), children_[1]);
  // The bar's last recorded selection must be index 1 with the flag true.
  EXPECT_EQ(bar_->selections.back(), (RowTabBar::Selection{1, true}));
  EXPECT_EQ(items[1]->state(), TabBarItemState::selected);
  EXPECT_EQ(items[0]->state(), TabBarItemState::normal);

  // Tapping the selected tab only reports the repeat.
  int attached = children_[1]->attached;
  std::size_t selections = bar_->selections.size();
  driver.tap(Point{second.midX(), second.midY()});
  EXPECT_EQ(delegate->events,
            (std::vector<std::string>{"select scan while 0", "reselect scan while 1"}));
  EXPECT_EQ(children_[1]->attached, attached);
  EXPECT_EQ(bar_->selections.size(), selections);
}

TEST_F(TabBarViewControllerTest, SwitchingDetachesTheFormerChild) {
  auto controller = make(Layout::fullHeight(), false, Pivot::bottom);
  auto window = showInKeyWindow(controller);
  EXPECT_EQ(controller->showedController(), children_[0]);
  controller->selectTabWithID("settings", false);
  EXPECT_EQ(controller->selectedIndex(), 2);
  // The former child loses its parent and its view leaves the container, so the container and
  // children() each hold only the selected child.
  EXPECT_GE(children_[0]->detached, 1);
  EXPECT_EQ(children_[0]->parent(), nullptr);
  EXPECT_EQ(children_[0]->view()->superview(), nullptr);
  ASSERT_EQ(controller->children().size(), 1u);
  EXPECT_EQ(controller->children()[0], children_[2]);
  ASSERT_EQ(controller->containerView()->subviews().size(), 1u);
  EXPECT_EQ(controller->containerView()->subviews()[0], children_[2]->view());
  EXPECT_EQ(controller->selectedTab()->id, "settings");
  EXPECT_EQ(controller->indexOfTab("scan"), 1);
  EXPECT_EQ(controller->tabWithID("scan")->viewController, children_[1]);
  EXPECT_FALSE(controller->tabWithID("art").has_value());

  // Showing the shown child again re-attaches it.
  controller->show(children_[2]);
  EXPECT_GE(children_[2]->detached, 1);
  EXPECT_EQ(children_[2]->attached, 2);
  EXPECT_EQ(children_[2]->parent(), controller);
  EXPECT_EQ(controller->children().size(), 1u);
}

// Each invalid selection must produce exactly one tracker_ report with the given domain and
// message, and must change neither the selection, the shown child nor the bar.
TEST_F(TabBarViewControllerTest, UnknownTabsAreReportedAndChangeNothing) {
  auto controller = make(Layout::fullHeight(), false, Pivot::bottom);
  auto window = showInKeyWindow(controller);
  controller->selectTabAtIndex(1, false);
  // The earlier valid selection must not count toward the reports checked below.
  tracker_.clear();
  auto selections = bar_->selections.size();

  struct Case {
    std::function<void()> act;
    const char* domain;
    const char* message;
  };
  const Case cases[] = {
      {[&] { controller->selectTabWithID("art", true); },
       "[Assertion]: Failed To Select Tab With Id", "unknown tab id: art"},
      {[&] { controller->selectTabAtIndex(-1, false); },
       "[Assertion]: Failed To Select Tab At Index", "unknown tab index: -1"},
      {[&] { controller->selectTabAtIndex(3, false); },
       "[Assertion]: Failed To Select Tab At Index", "unknown tab index: 3"},
  };
  for (const auto& c : cases) {
    tracker_.clear();
    c.act();
    auto errors = tracker_.errors();
    ASSERT_EQ(errors.size(), 1u) << c.message;
    EXPECT_EQ(errors[0].domain(), c.domain);
    EXPECT_EQ(errors[0].userInfo().at("message"), c.message);
    EXPECT_EQ(controller->selectedIndex(), 1);
    EXPECT_EQ(controller->showedController(), children_[1]);
    EXPECT_EQ(bar_->selections.size(), selections);
  }

  // A tap reported for an index outside the tabs is ignored without a report.
  tracker_.clear();
  // Index 7 lies beyond the three tabs; a bar-reported selection like this is ignored silently,
  // unlike the direct select calls above.
  controller->didSelectItem(*bar_, *bar_->items()[0], 7);
  EXPECT_TRUE(tracker_.errors().empty());
  EXPECT_EQ(controller->selectedIndex(), 1);
}

TEST_F(TabBarViewControllerTest, EmptyTabsReportOnLoadAndHideTheStatusBar) {
  // With no tabs, loading tries index 0 and reports it as unknown. With no child to ask, the
  // controller answers true for hiding the status bar and for auto-hiding the home indicator, and
  // names no child for the status bar style.
  auto controller = make(Layout::fullHeight(), false, Pivot::bottom, {});
  controller->loadViewIfNeeded();
  auto errors = tracker_.errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].userInfo().at("message"), "unknown tab index: 0");
  EXPECT_EQ(controller->showedController(), nullptr);
  EXPECT_TRUE(controller->children().empty());
  EXPECT_TRUE(controller->prefersStatusBarHidden());
  EXPECT_TRUE(controller->prefersHomeIndicatorAutoHidden());
  EXPECT_EQ(controller->childForStatusBarStyle(), nullptr);
}

TEST_F(TabBarViewControllerTest, AppearanceQuestionsGoToTheShownChild) {
  auto controller = make(Layout::fullHeight(), false, Pivot::bottom);
  // Only the first child hides the status bar, so the answer must change when tab 1 is selected.
  children_[0]->hidesStatusBar = true;
  auto window = showInKeyWindow(controller);
  EXPECT_TRUE(controller->prefersStatusBarHidden());
  EXPECT_FALSE(controller->prefersHomeIndicatorAutoHidden());
  EXPECT_EQ(controller->childForStatusBarHidden(), children_[0]);
  EXPECT_EQ(controller->childForHomeIndicatorAutoHidden(), children_[0]);
  EXPECT_EQ(controller->childForScreenEdgesDeferringSystemGestures(), children_[0]);
  int updates = controller->statusBarAppearanceUpdates();
  controller->selectTabAtIndex(1, false);
  EXPECT_FALSE(controller->prefersStatusBarHidden());
  // Switching tabs must ask once for a status-bar appearance update, so the window picks up the
  // new child's preference.
  EXPECT_EQ(controller->statusBarAppearanceUpdates(), updates + 1);
  EXPECT_TRUE(window->statusBarHidden() == false);
}

TEST_F(TabBarViewControllerTest, ReplacingTabsKeepsTheIndex) {
  auto controller = make(Layout::fullHeight(), false, Pivot::bottom);
  auto window = showInKeyWindow(controller);
  controller->selectTabAtIndex(2, false);
  auto fresh = std::make_shared<CountingController>();
  auto tabs = controller->tabs();
  // Replaces only the third tab while it is selected; the index stays 2, the new child is shown,
  // the bar's last item is the new item view, and the old child is detached.
  tabs[2] = {"history", fresh, IconTabBarItemView::make("history", std::nullopt)};
  controller->setTabs(tabs);
  EXPECT_EQ(controller->selectedIndex(), 2);
  EXPECT_EQ(controller->showedController(), fresh);
  EXPECT_EQ(bar_->items().back(), tabs[2].itemView);
  EXPECT_EQ(children_[2]->parent(), nullptr);
}

TEST(ChildLayoutTest, EqualityComparesOffsetsOnlyWhenPinned) {
  EXPECT_EQ(Layout::barPinned(8), Layout::barPinned(8));
  EXPECT_NE(Layout::barPinned(8), Layout::barPinned(4));
  EXPECT_EQ(Layout::fullHeight(), Layout::fullHeight());
  // Even a zero offset makes a pinned layout differ from a full-height one.
  EXPECT_NE(Layout::barPinned(0), Layout::fullHeight());
}

// Before the view loads, selecting a tab only stores the index: no child view is loaded, nothing
// is attached and the bar has no selection. Loading then shows tab 2 exactly once, records {2,
// false} on the bar and applies the bar-height inset.
TEST_F(TabBarViewControllerTest, SelectionBeforeTheViewLoadsOnlyStoresTheIndex) {
  auto controller = make(Layout::fullHeight(), true, Pivot::bottom);
  controller->selectTabWithID("settings", false);
  EXPECT_EQ(controller->selectedIndex(), 2);
  EXPECT_FALSE(controller->isViewLoaded());
  EXPECT_TRUE(bar_->selections.empty());
  EXPECT_EQ(controller->showedController(), nullptr);
  for (const auto& child : children_) {
    EXPECT_FALSE(child->isViewLoaded());
    EXPECT_EQ(child->attached, 0);
  }

  // Loading shows the stored tab, once, with the bar's height as its inset.
  auto window = showInKeyWindow(controller);
  EXPECT_EQ(controller->showedController(), children_[2]);
  EXPECT_EQ(children_[2]->attached, 1);
  EXPECT_EQ(children_[0]->attached, 0);
  EXPECT_EQ(bar_->selections, (std::vector<RowTabBar::Selection>{{2, false}}));
  EXPECT_EQ(children_[2]->additionalSafeAreaInsets().bottom, kBarHeight);
}

}  // namespace
}  // namespace tz

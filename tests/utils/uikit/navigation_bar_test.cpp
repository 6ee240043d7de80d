/*
 * Tests NavigationBar: its defaults, its colour or blur background, and the auto layout of left,
 * title and right items under content insets and a minimum spacing, with the title giving way
 * before the side items. It also checks item replacement, tint passed down to items without their
 * own, disabled colours, touch pass-through on the empty bar, and button items that take taps only
 * while they have a target. Each test gets a fresh 390 x 44 bar from SetUp. frameOf lays the bar
 * out before reading a frame, so frames reflect the latest item and spacing changes.
 */
#include "utils/uikit/navigation_bar.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/utils/uikit/uikit_test_fixture.h"
#include "uikit/touch_driver.h"

namespace tz {
namespace {

using testing::expectRect;
using testing::UIKitHelpersTest;

// Text is half the point size wide per character and one point size high.
std::shared_ptr<NavigationBarLabelItem> labelItem(const std::string& text, double size = 16) {
  return std::make_shared<NavigationBarLabelItem>(text, Color::black(), Font::systemFont(size));
}

class NavigationBarTest : public UIKitHelpersTest {
 protected:
  void SetUp() override {
    UIKitHelpersTest::SetUp();
    bar_ = NavigationBar::make({0, 0, 390, 44});
  }
  Rect frameOf(const std::shared_ptr<NavigationItem>& item) {
    bar_->layoutIfNeeded();
    return item->view()->frame();
  }
  std::shared_ptr<NavigationBar> bar_;
};

TEST_F(NavigationBarTest, NewBarDefaults) {
  EXPECT_TRUE(bar_->passInsideTouches);
  EXPECT_EQ(bar_->background().kind, NavigationBar::Background::Kind::color);
  EXPECT_EQ(bar_->backgroundColor(), Color::white());
  EXPECT_FALSE(bar_->effectsView()->effect().has_value());
  EXPECT_EQ(bar_->titleItem(), nullptr);
  EXPECT_EQ(bar_->leftItem(), nullptr);
  EXPECT_EQ(bar_->rightItem(), nullptr);
  EXPECT_EQ(bar_->contentInsets(), (EdgeInsets{0, 20, 0, 20}));
  EXPECT_EQ(bar_->minimumItemSpacing(), 10);
  EXPECT_EQ(bar_->tintColor(), Color::black());
  EXPECT_FALSE(bar_->separatorColor().has_value());
  EXPECT_FALSE(bar_->titleTintColor().has_value());
  bar_->layoutIfNeeded();
  // The separator is a 1-point line on the bottom edge at y 43, and the effects view covers the
  // whole bar.
  expectRect(bar_->separator()->frame(), {0, 43, 390, 1}, "separator");
  expectRect(bar_->effectsView()->frame(), {0, 0, 390, 44}, "effects");
}

TEST_F(NavigationBarTest, BackgroundColourOrBlur) {
  // A blur clears the background colour, and going back to a colour removes the blur.
  bar_->setBackground(NavigationBar::Background::ofBlur(UIBlurEffect::Style::dark));
  ASSERT_TRUE(bar_->effectsView()->effect().has_value());
  EXPECT_EQ(bar_->effectsView()->effect()->style, UIBlurEffect::Style::dark);
  EXPECT_EQ(bar_->backgroundColor(), Color::clear());
  Color red(1, 0, 0);
  bar_->setBackground(NavigationBar::Background::ofColor(red));
  EXPECT_FALSE(bar_->effectsView()->effect().has_value());
  EXPECT_EQ(bar_->backgroundColor(), red);
}

TEST_F(NavigationBarTest, ItemsAreLaidOutByTheSolverWithTheirPriorities) {
  struct Case {
    const char* name;
    std::string left;
    std::string title;
    std::string right;
    Rect leftFrame;
    Rect titleFrame;
    Rect rightFrame;
  };
  // Side labels are 16 points (8 per character), titles 17 (8.5 per character).
  const Case cases[] = {
      {"short title stays centred",
       "Back",
       "Hi",
       "Done",
       {20, 14, 32, 16},
       {186.5, 13.5, 17, 17},
       {338, 14, 32, 16}},
      {"title pushed aside by a wide left item",
       "Back to the list",
       "Medium title",
       "Done",
       {20, 14, 128, 16},
       {158, 13.5, 102, 17},
       {338, 14, 32, 16}},
      {"long title compressed, side items kept",
       "Back",
       std::string(60, 'x'),
       "Done",
       {20, 14, 32, 16},
       {62, 13.5, 266, 17},
       {338, 14, 32, 16}},
  };
  // In the 390-wide bar with insets of 20, 'Back' is 4 x 8 = 32 wide at x 20 and y (44 - 16) / 2 =
  // 14. 'Done' ends at 370, so it starts at 338, and 'Hi' is 17 wide, centred at (390 - 17) / 2 =
  // 186.5. A 128-wide left item ends at 148, so the 102-wide title moves from 144 to 148 + 10 =
  // 158. A 510-wide title is squeezed between 62 and 328, which makes it 266 wide.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto left = labelItem(c.left);
    auto title = labelItem(c.title, 17);
    auto right = labelItem(c.right);
    bar_->setLeftItem(left);
    bar_->setTitleItem(title);
    bar_->setRightItem(right);
    expectRect(frameOf(left), c.leftFrame, "left");
    expectRect(frameOf(title), c.titleFrame, "title");
    expectRect(frameOf(right), c.rightFrame, "right");
    // The title has low compression resistance and the side items have required, which is why only
    // the title shrinks.
    EXPECT_EQ(
        title->view()->contentCompressionResistancePriority(UILayoutConstraintAxis::horizontal),
        UILayoutPriorityDefaultLow);
    EXPECT_EQ(
        left->view()->contentCompressionResistancePriority(UILayoutConstraintAxis::horizontal),
        UILayoutPriorityRequired);
  }
}

TEST_F(NavigationBarTest, LongTitleKeepsTheSpacingToBothSideItems) {
  auto left = labelItem("Cancel");
  auto right = labelItem("Save changes");
  auto title = labelItem(std::string(80, 'w'), 17);
  bar_->setTitleItem(title);
  bar_->setLeftItem(left);
  bar_->setRightItem(right);
  // Set after the items, so the new spacing must reach constraints already in place.
  bar_->setMinimumItemSpacing(12);
  Rect l = frameOf(left);
  Rect t = frameOf(title);
  Rect r = frameOf(right);
  // 'Cancel' is 6 x 8 = 48 and 'Save changes' is 12 x 8 = 96. The 680-point title shrinks to keep
  // 12 points from each.
  EXPECT_NEAR(l.width(), 48, 1e-6);
  EXPECT_NEAR(r.width(), 96, 1e-6);
  EXPECT_NEAR(t.minX() - l.maxX(), 12, 1e-6);
  EXPECT_NEAR(r.minX() - t.maxX(), 12, 1e-6);
  EXPECT_LT(t.width(), 80 * 8.5);
}

TEST_F(NavigationBarTest, SideItemsWithoutTitleKeepTheirEdges) {
  auto left = labelItem("Back");
  auto right = labelItem("Done");
  bar_->setLeftItem(left);
  bar_->setRightItem(right);
  expectRect(frameOf(left), {20, 14, 32, 16}, "left");
  expectRect(frameOf(right), {338, 14, 32, 16}, "right");
}

TEST_F(NavigationBarTest, ContentInsetsMoveAndLimitItems) {
  auto tall = labelItem("Big", 100);  // wants 100 points of height
  auto small = labelItem("Back");
  bar_->setTitleItem(tall);
  bar_->setLeftItem(small);
  // Insets are top, left, bottom, right. A top of 4 leaves 40 of the 44 points, so the 100-point
  // label is cut to 40 and items are centred at 4 + 40 / 2 = 24. The left item starts at the left
  // inset, 30.
  bar_->setContentInsets({4, 30, 0, 20});
  Rect t = frameOf(tall);
  Rect s = frameOf(small);
  EXPECT_NEAR(t.height(), 40, 1e-6);
  EXPECT_NEAR(t.midY(), 22 + 2, 1e-6);
  EXPECT_NEAR(s.midY(), 22 + 2, 1e-6);
  EXPECT_NEAR(s.minX(), 30, 1e-6);
}

TEST_F(NavigationBarTest, ReplacingAnItemTakesTheFormerViewOut) {
  auto first = labelItem("First");
  auto second = labelItem("Second");
  bar_->setLeftItem(first);
  EXPECT_EQ(first->view()->superview(), bar_);
  bar_->setLeftItem(second);
  EXPECT_EQ(first->view()->superview(), nullptr);
  EXPECT_EQ(second->view()->superview(), bar_);
  // Laying out again keeps one set of constraints per item.
  std::size_t count = bar_->constraints().size();
  // Calling layoutItems twice must replace the bar's constraints, not add to them.
  bar_->layoutItems();
  bar_->layoutItems();
  EXPECT_EQ(bar_->constraints().size(), count);
  // Setting nil removes the former item's view.
  bar_->setLeftItem(nullptr);
  EXPECT_EQ(second->view()->superview(), nullptr);
}

TEST_F(NavigationBarTest, TintReachesItemsWithoutTheirOwn) {
  auto plain = std::make_shared<NavigationBarViewItem>(std::make_shared<UIView>());
  Color green(0, 1, 0);
  auto tinted = std::make_shared<NavigationBarViewItem>(std::make_shared<UIView>());
  tinted->setTintColor(green);
  bar_->setLeftItem(plain);
  bar_->setRightItem(tinted);
  // An item without its own tint gets the bar's, black by default, and follows later changes; one
  // with its own tint keeps it.
  EXPECT_EQ(plain->view()->tintColor(), Color::black());
  EXPECT_EQ(tinted->view()->tintColor(), green);
  Color red(1, 0, 0);
  bar_->setTintColor(red);
  EXPECT_EQ(plain->view()->tintColor(), red);
  EXPECT_EQ(tinted->view()->tintColor(), green);
}

TEST_F(NavigationBarTest, DisabledLabelStaysGreyWhenTheBarTintChanges) {
  auto label = std::make_shared<NavigationBarLabelItem>(std::make_shared<UILabel>());
  // With no tint of its own, the label follows the bar's tint while enabled.
  label->setTintColor(std::nullopt);
  bar_->setTitleItem(label);
  EXPECT_EQ(label->label()->textColor(), Color::black());
  label->setState(NavigationItemState::disabled);
  EXPECT_EQ(label->label()->textColor(), navigationDisabledColor());
  // While disabled, the label keeps the disabled colour through bar tint changes, and a custom
  // disabled colour applies at once.
  bar_->setTintColor(Color(0, 0, 1));
  EXPECT_EQ(label->label()->textColor(), navigationDisabledColor());
  label->setDisabledColor(Color(1, 0, 1));
  EXPECT_EQ(label->label()->textColor(), Color(1, 0, 1));
  label->setState(NavigationItemState::enabled);
  // After re-enabling, the test reapplies the bar tint before expecting the bar's blue.
  bar_->applyTintColor();
  EXPECT_EQ(label->label()->textColor(), Color(0, 0, 1));
}

TEST_F(NavigationBarTest, TitleTintGoesThroughTheTitleItem) {
  Color red(1, 0, 0);
  bar_->setTitleTintColor(red);  // no title item: nothing happens
  // Without a title item, the colour is not stored either.
  EXPECT_FALSE(bar_->titleTintColor().has_value());
  auto title = labelItem("Title");
  bar_->setTitleItem(title);
  bar_->setTitleTintColor(red);
  EXPECT_EQ(bar_->titleTintColor(), red);
  EXPECT_EQ(title->label()->textColor(), red);
  EXPECT_EQ(title->view()->superview(), bar_);
}

TEST_F(NavigationBarTest, ViewItemReportsStateChanges) {
  std::vector<NavigationItemState> states;
  // The callback runs once per setState, in order, with the new state. The item starts enabled.
  NavigationBarViewItem item(
      std::make_shared<UIView>(),
      [&](NavigationBarViewItem&, NavigationItemState state) { states.push_back(state); });
  EXPECT_EQ(item.state(), NavigationItemState::enabled);
  item.setState(NavigationItemState::disabled);
  item.setState(NavigationItemState::enabled);
  EXPECT_EQ(states, (std::vector<NavigationItemState>{NavigationItemState::disabled,
                                                      NavigationItemState::enabled}));
}

TEST_F(NavigationBarTest, TouchesOutsideItemsPassThroughUnlessTurnedOff) {
  auto root = std::make_shared<UIViewController>();
  auto window = showInKeyWindow(root);
  auto behind = std::make_shared<UIView>(Rect{0, 100, 390, 44});
  root->view()->addSubview(behind);
  bar_->setFrame({0, 100, 390, 44});
  root->view()->addSubview(bar_);
  auto right = labelItem("Done");
  bar_->setRightItem(right);
  window->layoutIfNeeded();

  // True when the hit view is the bar or one of its descendants.
  auto inBar = [&](const Point& point) {
    auto hit = window->hitTest(point);
    return hit && (hit == bar_ || hit->isDescendantOf(bar_.get()));
  };
  // Empty part of the bar: the view behind takes it.
  EXPECT_EQ(window->hitTest({100, 120}), behind);
  // On an item: the bar keeps it (a label takes no touches itself, so the
  // bar's background view does).
  EXPECT_TRUE(inBar({350, 122}));
  // With pass-through off, the empty part of the bar keeps the touch.
  bar_->passInsideTouches = false;
  EXPECT_TRUE(inBar({100, 120}));
  // pointInside works in the bar's own coordinates: y 50 lies below its 44-point height, and y 20
  // is inside.
  EXPECT_FALSE(bar_->pointInside({100, 50}));
  EXPECT_TRUE(bar_->pointInside({100, 20}));
}

TEST_F(NavigationBarTest, ButtonItemTakesTapsOnlyWhileItHasATarget) {
  auto root = std::make_shared<UIViewController>();
  auto window = showInKeyWindow(root);
  bar_->setFrame({0, 100, 390, 44});
  root->view()->addSubview(bar_);
  auto button = std::make_shared<NavigationBarButtonItem>(
      UIButtonType::system, std::nullopt, std::nullopt, "Edit", Font::systemFont(16));
  bar_->setRightItem(button);
  window->layoutIfNeeded();
  TouchDriver driver(window);
  Point centre = driver.centerOf(*button->button());

  int taps = 0;
  // Before any target is added, a tap at the button's centre does not reach it.
  EXPECT_NE(driver.tap(centre), button->button());
  int owner = 0;
  button->addTarget(
      &owner, [&](UIControl&) { ++taps; }, UIControlEvents::touchUpInside());
  EXPECT_EQ(driver.tap(centre), button->button());
  EXPECT_EQ(taps, 1);
  // The touch area reaches 20 points beyond the button.
  EXPECT_EQ(driver.tap(centre.offsetBy(0, 20)), button->button());
  EXPECT_EQ(taps, 2);
  // Removing the only target makes the button stop taking taps again.
  button->removeTarget(&owner, UIControlEvents::touchUpInside());
  EXPECT_NE(driver.tap(centre), button->button());
  EXPECT_EQ(taps, 2);
}

TEST_F(NavigationBarTest, ButtonItemBuiltWithTargetAndItsAccessors) {
  int owner = 0;
  int taps = 0;
  NavigationBarButtonItem item(UIButtonType::custom, std::nullopt, std::nullopt, "Go",
                               Font::systemFont(14), &owner, [&](UIControl&) { ++taps; });
  // Built with a target, the button takes touches from the start, with insets of -20 on each side
  // and the navigation disabled colour as its disabled title colour.
  EXPECT_TRUE(item.button()->isUserInteractionEnabled());
  EXPECT_EQ(item.button()->tapAreaInsets, EdgeInsets::all(-20));
  EXPECT_EQ(item.title(), "Go");
  EXPECT_EQ(item.font().pointSize, 14);
  EXPECT_EQ(item.button()->titleColor(UIControlState::disabled()), navigationDisabledColor());
  // sendActions runs the handler without a touch.
  item.button()->sendActions(UIControlEvents::touchUpInside());
  EXPECT_EQ(taps, 1);
  item.setState(NavigationItemState::disabled);
  EXPECT_FALSE(item.button()->isEnabled());
  EXPECT_EQ(item.state(), NavigationItemState::disabled);
  Color red(1, 0, 0);
  // The tint sets both the normal title colour and the button's tint.
  item.setTintColor(red);
  EXPECT_EQ(item.button()->titleColor(UIControlState::normal()), red);
  EXPECT_EQ(item.button()->tintColor(), red);
}

}  // namespace
}  // namespace tz

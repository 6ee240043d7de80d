/*
 * Tests IconTabBarItemView, an item with an icon view above a title label. It checks the colours
 * given to both per state, the layout for a frame and font, the tap handler, and the optional
 * badge view pinned to the icon's corner. The colour rule checked is one base colour, white until
 * setColor, shown at alpha 0.6 when normal and in full when selected.
 */
#include "utils/uikit/icon_tab_bar_item_view.h"

#include <gtest/gtest.h>

#include "tests/utils/uikit/uikit_test_fixture.h"

namespace tz {
namespace {

using testing::UIKitHelpersTest;

class IconTabBarItemViewTest : public UIKitHelpersTest {};

TEST_F(IconTabBarItemViewTest, ColoursFollowStateAndColour) {
  auto item = IconTabBarItemView::make("Chat", std::nullopt);
  EXPECT_EQ(item->state(), TabBarItemState::normal);
  Color dimmed = Color::white().withAlphaComponent(0.6);
  EXPECT_EQ(item->titleLabel()->textColor(), dimmed);
  EXPECT_EQ(item->iconView()->tintColor(), dimmed);
  item->setState(TabBarItemState::selected);
  EXPECT_EQ(item->titleLabel()->textColor(), Color::white());
  EXPECT_EQ(item->iconView()->tintColor(), Color::white());
  Color orange(1, 0.5, 0);
  // setColor changes the base colour in place. The selected label turns orange at once, and the
  // normal state later dims orange, not white.
  item->setColor(orange);
  EXPECT_EQ(item->titleLabel()->textColor(), orange);
  item->setState(TabBarItemState::normal);
  EXPECT_EQ(item->iconView()->tintColor(), orange.withAlphaComponent(0.6));
}

TEST_F(IconTabBarItemViewTest, BuildsTitleUnderIconAndTakesTaps) {
  auto item = IconTabBarItemView::make("Scan", std::nullopt);
  EXPECT_EQ(item->title(), "Scan");
  EXPECT_TRUE(item->isAccessibilityElement);
  EXPECT_TRUE(item->titleLabel()->adjustsFontSizeToFitWidth);
  EXPECT_EQ(item->titleLabel()->textAlignment, TextAlignment::center);
  EXPECT_EQ(item->iconView()->contentMode, UIViewContentMode::center);
  ASSERT_EQ(item->subviews().size(), 2u);
  // The icon is added before the title label.
  EXPECT_EQ(item->subviews()[0], item->iconView());
  EXPECT_EQ(item->subviews()[1], item->titleLabel());
  EXPECT_EQ(item->gestureRecognizers().size(), 1u);

  item->setFont(Font::systemFont(20));
  EXPECT_EQ(item->font().pointSize, 20);
  item->setFrame({0, 0, 80, 50});
  item->layoutIfNeeded();
  Rect label = item->titleLabel()->frame();
  Rect icon = item->iconView()->frame();
  // With font size 20 in an 80 x 50 frame, the label fills the width at the bottom with height 20
  // (30 to 50). The icon runs from the top to 4 points above it, ending at 26.
  EXPECT_DOUBLE_EQ(label.maxY(), 50);
  EXPECT_DOUBLE_EQ(label.height(), 20);
  EXPECT_DOUBLE_EQ(label.width(), 80);
  EXPECT_DOUBLE_EQ(icon.minY(), 0);
  EXPECT_DOUBLE_EQ(icon.maxY(), label.minY() - 4);

  int taps = 0;
  // Once set, the handler is passed the item itself.
  item->handleTap();  // no handler: nothing happens
  item->setTapHandler([&](TabBarItemViewable& tapped) {
    EXPECT_EQ(&tapped, item.get());
    ++taps;
  });
  item->handleTap();
  EXPECT_EQ(taps, 1);

  auto untitled = IconTabBarItemView::make(std::nullopt, std::nullopt);
  EXPECT_FALSE(untitled->title().has_value());
  untitled->setTitle("Later");
  EXPECT_EQ(untitled->title(), "Later");
}

TEST_F(IconTabBarItemViewTest, BadgeSitsAtTheIconCornerAndLeavesOnlyFromHere) {
  auto badge = std::make_shared<UIView>();
  auto item = IconTabBarItemView::make("Chat", std::nullopt, badge);
  // The caller sizes the badge; the item only positions it.
  NSLayoutConstraint::activate({badge->widthAnchor().constraintEqualToConstant(8),
                                badge->heightAnchor().constraintEqualToConstant(8)});
  EXPECT_EQ(badge->superview(), item);
  EXPECT_FALSE(badge->translatesAutoresizingMaskIntoConstraints());
  item->setFrame({0, 0, 80, 50});
  item->layoutIfNeeded();
  Rect icon = item->iconView()->frame();
  // The badge's centre sits on the icon's right edge, 2.5 points below its top.
  EXPECT_NEAR(badge->frame().midY(), icon.minY() + 2.5, 1e-6);
  EXPECT_NEAR(badge->frame().midX(), icon.maxX(), 1e-6);

  // Replacing takes the badge out of the item.
  auto second = std::make_shared<UIView>();
  item->setBadgeView(second);
  EXPECT_EQ(badge->superview(), nullptr);
  EXPECT_EQ(second->superview(), item);

  // A badge moved elsewhere stays there when it is replaced.
  auto elsewhere = std::make_shared<UIView>();
  elsewhere->addSubview(second);
  // setBadgeView removes the former badge only while its superview is still the item.
  item->setBadgeView(nullptr);
  EXPECT_EQ(second->superview(), elsewhere);
  EXPECT_EQ(item->badgeView(), nullptr);
}

}  // namespace
}  // namespace tz

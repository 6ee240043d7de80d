/*
 * Tests ExtendedButton's defaults, its tap area widened or narrowed by tapAreaInsets, the alpha it
 * takes while highlighted, and the dynamic shadow colour it resolves into its layer. Two tests
 * place the button in a key window and drive real taps or interface style changes through it; the
 * others use the button alone.
 */
#include "utils/uikit/extended_button.h"

#include <gtest/gtest.h>

#include "tests/utils/uikit/uikit_test_fixture.h"
#include "uikit/touch_driver.h"

namespace tz {
namespace {

using testing::UIKitHelpersTest;

class ExtendedButtonTest : public UIKitHelpersTest {};

TEST_F(ExtendedButtonTest, StartsWithItsDefaults) {
  auto button = std::make_shared<ExtendedButton>();
  // Negative insets of 15 widen the tap area by 15 points on each side.
  EXPECT_EQ(button->tapAreaInsets, EdgeInsets::all(-15));
  EXPECT_EQ(button->hightlightAlpha, 0.75);
  EXPECT_EQ(button->shadowColor(), Color::clear());
  EXPECT_TRUE(button->isExclusiveTouch);
  // The layer keeps its own shadow colour until one is set.
  EXPECT_FALSE(button->layer().shadowColor.has_value());
}

TEST_F(ExtendedButtonTest, TouchAreaFollowsTheInsets) {
  struct Case {
    EdgeInsets insets;
    Point point;  // in the button's coordinates; the button is 40 x 40
    bool inside;
  };
  // For the 40 x 40 button, insets of -15 give the span from -15 up to but not including 55, so
  // -10 and 54 are inside while -20 and 55 are not. Insets of 5 move the start to 5, and {0, -30,
  // 0, 0} widens only the left side.
  const Case cases[] = {
      {EdgeInsets::all(-15), {-10, 20}, true}, {EdgeInsets::all(-15), {-20, 20}, false},
      {EdgeInsets::all(-15), {54, 54}, true},  {EdgeInsets::all(-15), {20, 55}, false},
      {EdgeInsets::all(0), {0, 0}, true},      {EdgeInsets::all(0), {-1, 20}, false},
      {EdgeInsets::all(0), {40, 20}, false},   {EdgeInsets::all(5), {4, 20}, false},
      {EdgeInsets::all(5), {5, 20}, true},     {{0, -30, 0, 0}, {-29, 20}, true},
  };
  auto button = std::make_shared<ExtendedButton>(UIButtonType::custom, Rect{50, 50, 40, 40});
  for (const auto& c : cases) {
    // One button is reused, so each case sets its own insets before the check.
    button->tapAreaInsets = c.insets;
    EXPECT_EQ(button->pointInside(c.point), c.inside)
        << c.point.x << "," << c.point.y << " insets " << c.insets.left;
  }
}

TEST_F(ExtendedButtonTest, TapOutsideTheFrameReachesTheButton) {
  auto root = std::make_shared<UIViewController>();
  auto window = showInKeyWindow(root);
  auto button = std::make_shared<ExtendedButton>(UIButtonType::custom, Rect{100, 300, 40, 40});
  root->view()->addSubview(button);
  int taps = 0;
  button->addAction([&](UIControl&) { ++taps; }, UIControlEvents::touchUpInside());
  TouchDriver driver(window);
  // The button spans x 100 to 140. x 90 is 10 points left of it, within the 15-point margin, and
  // fires touchUpInside once; x 80 is 20 points off and fires nothing.
  EXPECT_EQ(driver.tap(Point{90, 320}), button);
  EXPECT_EQ(taps, 1);
  EXPECT_NE(driver.tap(Point{80, 320}), button);
  EXPECT_EQ(taps, 1);
}

TEST_F(ExtendedButtonTest, HighlightDimsAndRestores) {
  auto button = std::make_shared<ExtendedButton>();
  button->setAlpha(0.3);
  button->setHighlighted(true);
  EXPECT_DOUBLE_EQ(button->alpha(), 0.75);
  // Unhighlighting sets alpha to 1, not the 0.3 set before highlighting.
  button->setHighlighted(false);
  EXPECT_DOUBLE_EQ(button->alpha(), 1);
  // A changed hightlightAlpha applies at the next highlight.
  button->hightlightAlpha = 0.5;
  button->setHighlighted(true);
  EXPECT_DOUBLE_EQ(button->alpha(), 0.5);
}

TEST_F(ExtendedButtonTest, ShadowColourFollowsTheAppearance) {
  auto root = std::make_shared<UIViewController>();
  auto window = showInKeyWindow(root);
  auto button = std::make_shared<ExtendedButton>();
  root->view()->addSubview(button);
  Color light(1, 0, 0);
  Color dark(0, 0, 1);
  // Color::dynamic takes the dark variant first. The layer gets the variant for the window's
  // current style and follows override changes.
  button->setShadowColor(Color::dynamic(dark, light));
  EXPECT_EQ(button->layer().shadowColor, light);
  window->setOverrideUserInterfaceStyle(UIUserInterfaceStyle::dark);
  EXPECT_EQ(button->layer().shadowColor, dark);
  window->setOverrideUserInterfaceStyle(UIUserInterfaceStyle::light);
  EXPECT_EQ(button->layer().shadowColor, light);
  // Nothing else of the shadow is touched.
  EXPECT_EQ(button->layer().shadowOpacity, 0);
}

}  // namespace
}  // namespace tz

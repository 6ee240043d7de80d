/*
 * Checks the sizing and state rules of the basic controls: label text measurement, image view
 * sizing, per-state button values and targets, stack view layout and the activity indicator's
 * animation. Every test runs on the shared UIKit fixture, and stack layouts are driven by
 * constraints and settled with layoutIfNeeded on a root view. Label and button sizes use the test
 * font, in which each character is half the point size wide. The indicator's rotation moves
 * forward only when the test advances the main queue by hand.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/bitmap.h"
#include "uikit/activity_indicator_view.h"
#include "uikit/button.h"
#include "uikit/image_view.h"
#include "uikit/label.h"
#include "uikit/stack_view.h"
#include "uikit_fixture.h"

namespace tz {
namespace {

using testing::expectFrame;

class ComponentsTest : public testing::UIKitTest {};

// Builds a view whose size comes only from its two active constraints. Autoresizing translation is
// turned off first, or the frame would add constraints of its own that clash with these.
std::shared_ptr<UIView> sized(double width, double height) {
  auto view = std::make_shared<UIView>();
  view->setTranslatesAutoresizingMaskIntoConstraints(false);
  NSLayoutConstraint::activate({view->widthAnchor().constraintEqualToConstant(width),
                                view->heightAnchor().constraintEqualToConstant(height)});
  return view;
}

TEST_F(ComponentsTest, LabelMeasuresItsText) {
  UILabel label;
  // With no text and no font the label reports zero in both directions, not the
  // no-intrinsic-metric value.
  EXPECT_EQ(label.intrinsicContentSize(), (Size{0, 0}));
  label.setFont(Font::systemFont(10));
  label.setText("abcd efgh");  // 9 characters of 5 points
  EXPECT_EQ(label.intrinsicContentSize(), (Size{45, 10}));
  // Only the first line, "abcd", is measured: 4 characters × 5 = 20 wide, one line of 10 high.
  label.setText("abcd\nefgh");
  EXPECT_EQ(label.intrinsicContentSize(), (Size{20, 10}));  // one line at most
  // Zero lines means no limit, so both 20-wide lines count, giving 20 × 20.
  label.setNumberOfLines(0);
  EXPECT_EQ(label.intrinsicContentSize(), (Size{20, 20}));
  label.setText("aaaa bbbb cccc dddd");
  // Wrapping at 50 gives "aaaa bbbb" and "cccc dddd", each 9 × 5 = 45 wide, so two lines make 20
  // high. The expected width is the preferred maximum of 50, not the widest line.
  label.setPreferredMaxLayoutWidth(50);
  EXPECT_EQ(label.intrinsicContentSize(), (Size{50, 20}));
  label.setNumberOfLines(1);
  // With one line the whole text, 19 × 5 = 95, is returned even though it is wider than the
  // proposed 10.
  EXPECT_EQ(label.sizeThatFits({10, 10}), (Size{95, 10}));
  // The accessibility label follows the text, and the displayed attributed text carries the font
  // set earlier.
  EXPECT_EQ(label.accessibilityLabel, "aaaa bbbb cccc dddd");
  EXPECT_EQ(label.displayedText().attributesAt(0).font, Font::systemFont(10));
}

TEST_F(ComponentsTest, ImageViewSizesToItsImage) {
  // A 60 × 30 pixel bitmap at scale 3 measures 20 × 10 points.
  Image image(Bitmap::make(60, 30), 3);
  UIImageView view;
  // Without an image the view has no intrinsic size on either axis.
  EXPECT_EQ(view.intrinsicContentSize(),
            (Size{UIView::noIntrinsicMetric, UIView::noIntrinsicMetric}));
  view.setImage(image);
  EXPECT_EQ(view.intrinsicContentSize(), (Size{20, 10}));
  EXPECT_FALSE(view.isUserInteractionEnabled());
  Image large(Bitmap::make(90, 90), 3);
  // While highlighted, the highlighted image sets the size instead: 90 / 3 = 30 on each side.
  view.setHighlightedImage(large);
  view.setHighlighted(true);
  EXPECT_EQ(view.intrinsicContentSize(), (Size{30, 30}));
}

TEST_F(ComponentsTest, ButtonValuesFallBackToTheNormalState) {
  auto owned = std::make_shared<UIButton>(UIButtonType::custom);
  UIButton& button = *owned;
  button.setTitle("Play", UIControlState::normal());
  button.setTitle("Pause", UIControlState::selected());
  button.setTitleColor(Color::white(), UIControlState::normal());
  button.setTitleColor(Color::black(), UIControlState::disabled());
  // One row of the state table: the three control flags and the title and title colour expected
  // for them.
  struct Case {
    bool selected, enabled, highlighted;
    std::string title;
    Color color;
  };
  // Selected uses its own title, "Pause". Disabled uses black whatever the selection. Highlighted,
  // with nothing set for it, falls back to the normal title and colour. The title label's text has
  // to match the current title in each row.
  const std::vector<Case> cases = {
      {false, true, false, "Play", Color::white()},  {true, true, false, "Pause", Color::white()},
      {false, false, false, "Play", Color::black()}, {true, false, false, "Pause", Color::black()},
      {false, true, true, "Play", Color::white()},
  };
  for (const auto& c : cases) {
    button.setSelected(c.selected);
    button.setEnabled(c.enabled);
    button.setHighlighted(c.highlighted);
    EXPECT_EQ(button.currentTitle(), c.title);
    EXPECT_EQ(button.currentTitleColor(), c.color);
    EXPECT_EQ(button.titleLabel()->text(), c.title);
  }
  // Back to the plain normal state, so the size below is measured from "Play".
  button.setEnabled(true);
  button.setSelected(false);
  button.setHighlighted(false);
  button.titleLabel()->setFont(Font::systemFont(10));
  // "Play" is 4 × 5 = 20 wide and 10 high. The insets add 8 + 8 across and 5 + 5 down, giving 36 ×
  // 20.
  button.setContentEdgeInsets({5, 8, 5, 8});
  EXPECT_EQ(button.intrinsicContentSize(), (Size{20 + 16, 10 + 10}));

  // Targets can be removed by owner; a null owner removes all for the events.
  int a = 0, b = 0;
  // These ints serve only as distinct owner addresses, used to find targets again for removal.
  int ownerA = 0, ownerB = 0;
  button.addTarget(
      &ownerA, [&](UIControl&) { ++a; }, UIControlEvents::touchUpInside());
  button.addTarget(
      &ownerB, [&](UIControl&) { ++b; }, UIControlEvents::touchUpInside());
  // The first send reaches both targets. After owner A is removed, the second send reaches only B,
  // so a = 1 and b = 2.
  button.sendActions(UIControlEvents::touchUpInside());
  button.removeTarget(&ownerA, UIControlEvents::touchUpInside());
  button.sendActions(UIControlEvents::touchUpInside());
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  // A null owner with all events clears every remaining target.
  button.removeTarget(nullptr, UIControlEvents::allEvents());
  EXPECT_EQ(button.targetCount(), 0u);
}

TEST_F(ComponentsTest, StackViewDistributesAndAligns) {
  // The expected list holds the first and the second item's frames, and stackSize is the size the
  // stack settles at.
  struct Case {
    UILayoutConstraintAxis axis;
    UIStackView::Distribution distribution;
    UIStackView::Alignment alignment;
    std::vector<Rect> expected;
    Size stackSize;
  };
  // Items of 40 x 20 and 60 x 30 in a stack pinned at the top left and 200
  // long along its axis, spacing 10.
  const std::vector<Case> cases = {
      {UILayoutConstraintAxis::horizontal,
       UIStackView::Distribution::fillEqually,
       UIStackView::Alignment::fill,
       {{0, 0, 95, 30}, {105, 0, 95, 30}},
       {200, 30}},
      {UILayoutConstraintAxis::horizontal,
       UIStackView::Distribution::equalSpacing,
       UIStackView::Alignment::center,
       {{0, 5, 40, 20}, {140, 0, 60, 30}},
       {200, 30}},
      {UILayoutConstraintAxis::horizontal,
       UIStackView::Distribution::equalSpacing,
       UIStackView::Alignment::trailing,
       {{0, 10, 40, 20}, {140, 0, 60, 30}},
       {200, 30}},
      {UILayoutConstraintAxis::vertical,
       UIStackView::Distribution::fillEqually,
       UIStackView::Alignment::leading,
       {{0, 0, 40, 95}, {0, 105, 60, 95}},
       {60, 200}},
  };
  // Worked numbers. Fill equally splits (200 − 10) / 2 = 95, so the second item starts at 105.
  // Equal spacing leaves 200 − 40 − 60 = 100 between the items, so the second starts at 140.
  // Across the axis the stack takes the larger item, 30 (or 60 when vertical). Centre puts the
  // 20-high item at (30 − 20) / 2 = 5, and trailing puts it at 10.
  for (const auto& c : cases) {
    auto root = std::make_shared<UIView>(Rect{0, 0, 300, 300});
    auto stack = std::make_shared<UIStackView>();
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    stack->setAxis(c.axis);
    stack->setDistribution(c.distribution);
    stack->setAlignment(c.alignment);
    stack->setSpacing(10);
    root->addSubview(stack);
    bool horizontal = c.axis == UILayoutConstraintAxis::horizontal;
    auto first = std::make_shared<UIView>();
    auto second = std::make_shared<UIView>();
    stack->addArrangedSubview(first);
    stack->addArrangedSubview(second);
    // Fixed sizes, except along the axis when the stack fills equally.
    bool equal = c.distribution == UIStackView::Distribution::fillEqually;
    // With the fill alignment only the second item has a size across.
    bool fill = c.alignment == UIStackView::Alignment::fill;
    // Along the axis a fixed size is set only when the stack does not fill equally. Across the
    // axis one is set only when `across` is true. So in the horizontal case width is the axis and
    // height is the cross size, and the vertical case swaps them.
    auto pin = [&](const std::shared_ptr<UIView>& view, double w, double h, bool across) {
      std::vector<std::shared_ptr<NSLayoutConstraint>> list;
      if ((!equal || !horizontal) && (horizontal || across)) {
        list.push_back(view->widthAnchor().constraintEqualToConstant(w));
      }
      if ((!equal || horizontal) && (!horizontal || across)) {
        list.push_back(view->heightAnchor().constraintEqualToConstant(h));
      }
      NSLayoutConstraint::activate(list);
    };
    // The first item gets a cross size only when the alignment is not fill, because fill stretches
    // it to the second item's 30.
    pin(first, 40, 20, !fill);
    pin(second, 60, 30, true);
    // The stack is pinned only at its top and left and given a length along its axis. Its size
    // across the axis has to come from its items.
    NSLayoutConstraint::activate({stack->leftAnchor().constraintEqualTo(root->leftAnchor()),
                                  stack->topAnchor().constraintEqualTo(root->topAnchor()),
                                  horizontal
                                      ? stack->widthAnchor().constraintEqualToConstant(200)
                                      : stack->heightAnchor().constraintEqualToConstant(200)});
    root->layoutIfNeeded();
    expectFrame(first->frame(), c.expected[0], "first");
    expectFrame(second->frame(), c.expected[1], "second");
    EXPECT_EQ(stack->frame().size, c.stackSize);
  }
}

TEST_F(ComponentsTest, HiddenArrangedViewsTakeNoSpace) {
  auto root = std::make_shared<UIView>(Rect{0, 0, 300, 300});
  auto stack = std::make_shared<UIStackView>();
  stack->setTranslatesAutoresizingMaskIntoConstraints(false);
  stack->setAxis(UILayoutConstraintAxis::vertical);
  stack->setSpacing(8);
  root->addSubview(stack);
  auto a = sized(50, 20), b = sized(50, 30), c = sized(50, 40);
  for (const auto& view : {a, b, c}) stack->addArrangedSubview(view);
  NSLayoutConstraint::activate({stack->leftAnchor().constraintEqualTo(root->leftAnchor()),
                                stack->topAnchor().constraintEqualTo(root->topAnchor())});
  // Stacked heights with 8 between: 20 + 8 + 30 + 8 + 40 = 106, so c starts at 20 + 8 + 30 + 8 =
  // 66.
  root->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(stack->frame().size.height, 20 + 8 + 30 + 8 + 40);
  EXPECT_DOUBLE_EQ(c->frame().origin.y, 66);
  // A hidden item drops out along with one spacing, so c moves up to 20 + 8 = 28.
  b->setHidden(true);
  root->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(stack->frame().size.height, 20 + 8 + 40);
  EXPECT_DOUBLE_EQ(c->frame().origin.y, 28);
  // Removing b from its superview also takes it out of the arranged list, so un-hiding it
  // afterwards has no effect on layout.
  b->removeFromSuperview();
  EXPECT_EQ(stack->arrangedSubviews().size(), 2u);
  b->setHidden(false);
  // a stops being arranged but stays a subview, which leaves c alone at 40 high.
  stack->removeArrangedSubview(a.get());
  root->layoutIfNeeded();
  EXPECT_EQ(a->superview(), stack);  // still a subview
  EXPECT_DOUBLE_EQ(stack->frame().size.height, 40);
}

TEST_F(ComponentsTest, ActivityIndicatorHidesWhenStopped) {
  UIActivityIndicatorView spinner(UIActivityIndicatorView::Style::large);
  // The large style is 37 points square.
  EXPECT_EQ(spinner.intrinsicContentSize(), (Size{37, 37}));
  // A stopped indicator starts hidden. Starting shows it, and stopping hides it again while
  // hides-when-stopped stays on.
  EXPECT_TRUE(spinner.isHidden());
  spinner.startAnimating();
  EXPECT_TRUE(spinner.isAnimating());
  EXPECT_FALSE(spinner.isHidden());
  // A quarter second of queue time gives a quarter turn, π / 2.
  MainQueue::shared().advance(0.25);
  EXPECT_NEAR(spinner.rotationAngle(), M_PI / 2, 1e-9);
  spinner.stopAnimating();
  EXPECT_TRUE(spinner.isHidden());
  // Turning hides-when-stopped off shows a stopped indicator straight away.
  spinner.setHidesWhenStopped(false);
  EXPECT_FALSE(spinner.isHidden());
}

}  // namespace
}  // namespace tz

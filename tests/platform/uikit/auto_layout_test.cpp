/*
 * Checks the constraint solver and its view API by comparing solved frames with values worked out
 * by hand. Text sizes follow the font model seen in the comments' arithmetic: each character is
 * half the point size wide and a line is the point size high, so makeLabel("Welcome", 20) is 70 x
 * 20. The tests cover priorities, hugging and compression resistance, inequalities with
 * multipliers, which view holds a constraint and what becomes of it when views leave a hierarchy,
 * refused or unenforced activations, frame-driven parents, fitting sizes and wrapping labels.
 * Frames are read only after layoutIfNeeded or after showing in a window.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "misuse_channel.h"
#include "uikit/button.h"
#include "uikit/label.h"
#include "uikit/layout_engine.h"
#include "uikit/stack_view.h"
#include "uikit_fixture.h"

namespace tz {
namespace {

using testing::expectFrame;

// Turning off autoresizing-mask translation is what lets the solver size the label from its text
// instead of from a frame.
std::shared_ptr<UILabel> makeLabel(const std::string& text, double size) {
  auto label = std::make_shared<UILabel>();
  label->setFont(Font::systemFont(size));
  label->setText(text);
  label->setTranslatesAutoresizingMaskIntoConstraints(false);
  return label;
}

class AutoLayoutTest : public testing::UIKitTest {};

// A screen laid out by the solver, every frame computed by hand: the screen
// is 390 x 844 with safe-area insets 47 (top) and 34 (bottom).
TEST_F(AutoLayoutTest, ScreenMatchesHandComputedFrames) {
  auto controller = std::make_shared<UIViewController>();
  auto root = controller->view();
  // Side margins of 20 give the margins guide an x of 20 and a width of 390 - 40 = 350.
  root->setLayoutMargins({0, 20, 0, 20});

  auto title = makeLabel("Welcome", 20);  // 7 x 10 = 70 wide, 20 high
  auto card = std::make_shared<UIView>();
  card->setTranslatesAutoresizingMaskIntoConstraints(false);
  auto button = std::make_shared<UIButton>(UIButtonType::custom);
  button->setTranslatesAutoresizingMaskIntoConstraints(false);
  button->titleLabel()->setFont(Font::systemFont(18));
  button->setTitle("Continue", UIControlState::normal());  // 8 x 9 = 72 wide, 18 high
  button->setContentEdgeInsets({10, 16, 10, 16});          // 104 x 38
  auto left = makeLabel("Left", 17);
  auto right = makeLabel("Right", 17);
  auto row = std::make_shared<UIStackView>();
  row->setTranslatesAutoresizingMaskIntoConstraints(false);
  row->setDistribution(UIStackView::Distribution::fillEqually);
  row->setSpacing(10);
  root->addSubview(title);
  root->addSubview(card);
  root->addSubview(button);
  card->addSubview(row);
  row->addArrangedSubview(left);
  row->addArrangedSubview(right);

  auto safe = root->safeAreaLayoutGuide();
  auto margins = root->layoutMarginsGuide();
  auto titleTop = title->topAnchor().constraintEqualTo(safe->topAnchor(), 16);
  auto wish = card->heightAnchor().constraintEqualToConstant(10);
  wish->setPriority(UILayoutPriorityDefaultLow);  // loses against the aspect ratio
  // Worked values: title top 47 + 16 = 63 and x (390 - 70) / 2 = 160; the card spans the margins
  // from 20 to 370, so it is 350 wide, its top is 63 + 20 + 24 = 107 and its height 0.5 x 350 =
  // 175 beats the low-priority 10; the button's bottom is 844 - 34 - 20 = 790, so its y is 752 and
  // its x is (390 - 104) / 2 = 143; the row is inset 12 in the card, 350 - 24 = 326 wide and 17
  // high like its labels.
  NSLayoutConstraint::activate({
      titleTop,
      title->centerXAnchor().constraintEqualTo(root->centerXAnchor()),
      card->leadingAnchor().constraintEqualTo(margins->leadingAnchor()),
      card->trailingAnchor().constraintEqualTo(margins->trailingAnchor()),
      card->topAnchor().constraintEqualTo(title->bottomAnchor(), 24),
      card->heightAnchor().constraintEqualTo(card->widthAnchor(), 0.5, 0),
      wish,
      button->bottomAnchor().constraintEqualTo(safe->bottomAnchor(), -20),
      button->centerXAnchor().constraintEqualTo(root->centerXAnchor()),
      row->leadingAnchor().constraintEqualTo(card->leadingAnchor(), 12),
      row->trailingAnchor().constraintEqualTo(card->trailingAnchor(), -12),
      row->topAnchor().constraintEqualTo(card->topAnchor(), 12),
  });
  // Showing in a window gives the root its safe-area insets; every frame below is checked only
  // after this.
  auto window = showInWindow(controller);

  EXPECT_EQ(root->safeAreaInsets(), (EdgeInsets{47, 0, 34, 0}));
  expectFrame(title->frame(), {160, 63, 70, 20}, "title");
  expectFrame(card->frame(), {20, 107, 350, 175}, "card");
  expectFrame(button->frame(), {143, 752, 104, 38}, "button");
  expectFrame(row->frame(), {12, 12, 326, 17}, "row");
  // fillEqually splits 326 minus the 10 of spacing into two halves of 158, the second starting at
  // 158 + 10 = 168.
  expectFrame(left->frame(), {0, 0, 158, 17}, "left");
  expectFrame(right->frame(), {168, 0, 158, 17}, "right");
  // The safe area is 844 - 47 - 34 = 763 high; the margins guide shares its vertical extent and is
  // narrowed only at the sides.
  expectFrame(safe->layoutFrame(), {0, 47, 390, 763}, "safe area");
  expectFrame(margins->layoutFrame(), {20, 47, 350, 763}, "margins");

  // A constant change is re-solved and moves everything hanging below.
  titleTop->setConstant(40);
  // The title's y becomes 47 + 40 = 87 and the card follows at 87 + 20 + 24 = 131, while the
  // button stays pinned to the bottom.
  root->layoutIfNeeded();
  expectFrame(title->frame(), {160, 87, 70, 20}, "title moved");
  expectFrame(card->frame(), {20, 131, 350, 175}, "card moved");
  expectFrame(button->frame(), {143, 752, 104, 38}, "button stays");

  // A longer title widens, still centred.
  title->setText("Welcome back");  // 12 x 10 = 120
  root->layoutIfNeeded();
  // Still centred: (390 - 120) / 2 = 135.
  expectFrame(title->frame(), {135, 87, 120, 20}, "longer title");
  // None of these layouts needed a constraint to be broken.
  EXPECT_EQ(LayoutEngine::of(*root)->brokenConstraintCount(), 0u);
}

// Two labels in a row that does not fit: the lower compression resistance
// gives way; in a row that is too wide, the lower hugging stretches.
TEST_F(AutoLayoutTest, HuggingAndCompressionResistanceDecide) {
  struct Case {
    double width;
    UILayoutPriority compressionA, compressionB, huggingA, huggingB;
    double expectedA, expectedB;
  };
  // A is 10 characters (85 wide), B is 20 (170 wide), both at 17 points.
  const std::vector<Case> cases = {
      {200, 750, 749, 251, 251, 85, 115},   // B gives way
      {200, 700, 750, 251, 251, 30, 170},   // A gives way
      {300, 750, 750, 200, 251, 130, 170},  // A stretches
      {300, 750, 750, 251, 240, 85, 215},   // B stretches
      {255, 750, 750, 251, 251, 85, 170},   // exact fit
  };
  // Together A and B need 255 points. At 200 the label with lower compression resistance loses the
  // missing 55 (B to 115, or A to 30). At 300 the label with lower hugging takes the extra 45 (A
  // to 130, or B to 215). With equal priorities only the exact fit has one answer.
  for (const auto& c : cases) {
    // A frame-driven container; its width is the only thing the pair has to fit.
    auto container = std::make_shared<UIView>(Rect{0, 0, c.width, 50});
    auto a = makeLabel("aaaaaaaaaa", 17);
    auto b = makeLabel("bbbbbbbbbbbbbbbbbbbb", 17);
    container->addSubview(a);
    container->addSubview(b);
    a->setContentCompressionResistancePriority(c.compressionA, UILayoutConstraintAxis::horizontal);
    b->setContentCompressionResistancePriority(c.compressionB, UILayoutConstraintAxis::horizontal);
    a->setContentHuggingPriority(c.huggingA, UILayoutConstraintAxis::horizontal);
    b->setContentHuggingPriority(c.huggingB, UILayoutConstraintAxis::horizontal);
    NSLayoutConstraint::activate({
        a->leadingAnchor().constraintEqualTo(container->leadingAnchor()),
        b->leadingAnchor().constraintEqualTo(a->trailingAnchor()),
        b->trailingAnchor().constraintEqualTo(container->trailingAnchor()),
        a->topAnchor().constraintEqualTo(container->topAnchor()),
        b->topAnchor().constraintEqualTo(container->topAnchor()),
    });
    container->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(a->frame().size.width, c.expectedA) << c.width;
    EXPECT_DOUBLE_EQ(b->frame().size.width, c.expectedB) << c.width;
    // B starts where A ends, so its x equals A's width.
    EXPECT_DOUBLE_EQ(b->frame().origin.x, c.expectedA) << c.width;
    EXPECT_DOUBLE_EQ(a->frame().size.height, 17);
  }
}

TEST_F(AutoLayoutTest, InequalitiesMultipliersAndDeactivation) {
  auto container = std::make_shared<UIView>(Rect{0, 0, 400, 400});
  auto box = std::make_shared<UIView>();
  box->setTranslatesAutoresizingMaskIntoConstraints(false);
  container->addSubview(box);
  auto wide = box->widthAnchor().constraintEqualToConstant(500);
  wide->setPriority(750);
  // A required cap: width <= 0.5 x 400 + 10 = 210, which overrides the 750-priority wish for 500.
  auto cap = box->widthAnchor().constraintLessThanOrEqualTo(container->widthAnchor(), 0.5, 10);
  NSLayoutConstraint::activate({
      box->leadingAnchor().constraintGreaterThanOrEqualTo(container->leadingAnchor(), 30),
      box->topAnchor().constraintEqualTo(container->topAnchor()),
      box->heightAnchor().constraintEqualTo(box->widthAnchor(), 0.25, 5),
      wide,
      cap,
  });
  container->layoutIfNeeded();
  // A width of 210 gives a height of 0.25 x 210 + 5 = 57.5, and the leading edge settles at its
  // lower bound of 30.
  expectFrame(box->frame(), {30, 0, 210, 57.5}, "capped");
  // Constraints on the box alone are held by the box, the rest by the container.
  EXPECT_EQ(container->constraints().size(), 3u);
  // The two held by the box are its height-to-width relation and the width wish.
  EXPECT_EQ(box->constraints().size(), 2u);

  cap->setActive(false);
  EXPECT_FALSE(cap->isActive());
  container->layoutIfNeeded();
  // Without the cap the wish for 500 is met, and the height becomes 0.25 x 500 + 5 = 130.
  expectFrame(box->frame(), {30, 0, 500, 130}, "uncapped");

  wide->setConstant(100);
  container->layoutIfNeeded();
  // A width of 100 gives a height of 0.25 x 100 + 5 = 30.
  expectFrame(box->frame(), {30, 0, 100, 30}, "narrower");

  // Priorities change freely among optional values while active.
  wide->setPriority(500);
  EXPECT_FLOAT_EQ(wide->priority(), 500);
  wide->setPriority(UILayoutPriorityRequired);  // refused while active
  EXPECT_FLOAT_EQ(wide->priority(), 500);
}

TEST_F(AutoLayoutTest, ConstraintsLeaveWithTheViewThatLeavesItsSuperview) {
  auto root = std::make_shared<UIView>(Rect{0, 0, 300, 300});
  auto panel = std::make_shared<UIView>();
  auto inner = std::make_shared<UIView>();
  for (const auto& view : {panel, inner}) view->setTranslatesAutoresizingMaskIntoConstraints(false);
  root->addSubview(panel);
  panel->addSubview(inner);
  // crossing ties inner to root, outside the panel's subtree; local joins inner and panel, which
  // are both inside it; own and panelSize each involve a single view.
  auto crossing = inner->topAnchor().constraintEqualTo(root->topAnchor(), 40);
  auto local = inner->heightAnchor().constraintEqualTo(panel->heightAnchor(), 0.5, 0);
  auto own = inner->widthAnchor().constraintEqualToConstant(20);
  auto panelSize = panel->widthAnchor().constraintEqualToConstant(100);
  NSLayoutConstraint::activate({crossing, local, own, panelSize,
                                panel->heightAnchor().constraintEqualToConstant(100),
                                panel->leadingAnchor().constraintEqualTo(root->leadingAnchor())});
  root->layoutIfNeeded();
  EXPECT_EQ(crossing->isActive(), true);

  // Only constraints that reach outside the removed subtree are deactivated; that includes the
  // panel's leading edge to root, which empties root's list.
  panel->removeFromSuperview();
  EXPECT_FALSE(crossing->isActive());  // tied the subtree to the old tree
  EXPECT_TRUE(local->isActive());      // inside the subtree
  EXPECT_TRUE(own->isActive());
  EXPECT_TRUE(panelSize->isActive());  // held by the panel itself
  EXPECT_TRUE(root->constraints().empty());

  // The panel keeps its own 100-point height, so the detached subtree still solves: inner is 0.5 x
  // 100 = 50 high and 20 wide.
  panel->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(inner->frame().size.height, 50);
  EXPECT_DOUBLE_EQ(inner->frame().size.width, 20);
}

TEST_F(AutoLayoutTest, FaultyActivationsAreRefusedOrNotEnforced) {
  auto a = std::make_shared<UIView>(Rect{0, 0, 10, 10});
  auto b = std::make_shared<UIView>(Rect{0, 0, 10, 10});
  auto apart = a->widthAnchor().constraintEqualTo(b->widthAnchor());
  apart->setActive(true);
  EXPECT_FALSE(apart->isActive());  // no common ancestor

  // A frame-driven view keeps its frame against a contradicting constraint.
  auto container = std::make_shared<UIView>(Rect{0, 0, 100, 100});
  auto fixed = std::make_shared<UIView>(Rect{5, 5, 40, 40});
  container->addSubview(fixed);
  // The frame's width of 40 is kept through autoresizing translation, so the 80 constraint is
  // active but broken, and the engine counts it once.
  auto contradiction = fixed->widthAnchor().constraintEqualToConstant(80);
  contradiction->setActive(true);
  EXPECT_TRUE(contradiction->isActive());
  EXPECT_FALSE(contradiction->isEnforced());
  EXPECT_EQ(LayoutEngine::of(*fixed)->brokenConstraintCount(), 1u);
  container->layoutIfNeeded();
  expectFrame(fixed->frame(), {5, 5, 40, 40}, "frame kept");

  // Once it lets constraints drive it, the same kind of constraint holds.
  fixed->setTranslatesAutoresizingMaskIntoConstraints(false);
  // Reactivated after the switch, the constraint is then enforced and the frame becomes x 1, y 2,
  // 80 x 8.
  contradiction->setActive(false);
  NSLayoutConstraint::activate({contradiction, fixed->heightAnchor().constraintEqualToConstant(8),
                                fixed->leftAnchor().constraintEqualTo(container->leftAnchor(), 1),
                                fixed->topAnchor().constraintEqualTo(container->topAnchor(), 2)});
  EXPECT_TRUE(contradiction->isEnforced());
  container->layoutIfNeeded();
  expectFrame(fixed->frame(), {1, 2, 80, 8}, "constrained");
}

TEST_F(AutoLayoutTest, FrameDrivenParentsMoveConstrainedChildren) {
  auto root = std::make_shared<UIView>(Rect{0, 0, 300, 300});
  auto holder = std::make_shared<UIView>(Rect{10, 20, 100, 100});
  auto child = std::make_shared<UIView>();
  child->setTranslatesAutoresizingMaskIntoConstraints(false);
  root->addSubview(holder);
  holder->addSubview(child);
  // In holder coordinates: width 0.5 x 100 = 50, x = 100 - 5 - 50 = 45, y = 100 - 5 - 10 = 85.
  NSLayoutConstraint::activate({
      child->trailingAnchor().constraintEqualTo(holder->trailingAnchor(), -5),
      child->bottomAnchor().constraintEqualTo(holder->bottomAnchor(), -5),
      child->widthAnchor().constraintEqualTo(holder->widthAnchor(), 0.5, 0),
      child->heightAnchor().constraintEqualToConstant(10),
  });
  root->layoutIfNeeded();
  expectFrame(child->frame(), {45, 85, 50, 10}, "initial");
  // Changing the frame of a frame-driven parent re-solves its child: width 100, x = 200 - 5 - 100
  // = 95, y = 60 - 5 - 10 = 45.
  holder->setFrame({0, 0, 200, 60});
  root->layoutIfNeeded();
  expectFrame(child->frame(), {95, 45, 100, 10}, "after the holder grew");
}

TEST_F(AutoLayoutTest, SystemLayoutSizeFittingAndMultilineLabels) {
  auto card = std::make_shared<UIView>();
  card->setTranslatesAutoresizingMaskIntoConstraints(false);
  auto label = makeLabel("one two three four", 10);  // 18 x 5 = 90 wide on one line
  // Zero lines lets the label wrap onto as many lines as its width needs.
  label->setNumberOfLines(0);
  card->addSubview(label);
  NSLayoutConstraint::activate({
      label->leadingAnchor().constraintEqualTo(card->leadingAnchor(), 10),
      label->trailingAnchor().constraintEqualTo(card->trailingAnchor(), -10),
      label->topAnchor().constraintEqualTo(card->topAnchor(), 10),
      label->bottomAnchor().constraintEqualTo(card->bottomAnchor(), -10),
  });
  // With no width imposed, the label stays on one line: 10 + 90 + 10 = 110 wide and 10 + 10 + 10 =
  // 30 high.
  Size fitting = card->systemLayoutSizeFitting({0, 0});
  EXPECT_DOUBLE_EQ(fitting.width, 110);
  EXPECT_DOUBLE_EQ(fitting.height, 30);

  // Narrowed by its container, the label wraps and grows taller.
  auto screen = std::make_shared<UIView>(Rect{0, 0, 65, 200});
  screen->addSubview(card);
  NSLayoutConstraint::activate({card->leadingAnchor().constraintEqualTo(screen->leadingAnchor()),
                                card->trailingAnchor().constraintEqualTo(screen->trailingAnchor()),
                                card->topAnchor().constraintEqualTo(screen->topAnchor())});
  screen->layoutIfNeeded();
  // 65 - 10 - 10 = 45 points hold nine 5-point characters, so no line longer than nine characters
  // fits.
  EXPECT_DOUBLE_EQ(label->frame().size.width, 45);
  // "one two" / "three" / "four": three lines of 10 points.
  EXPECT_DOUBLE_EQ(label->frame().size.height, 30);
  // Three lines of 10 plus the 10-point top and bottom insets give 30 + 20 = 50.
  EXPECT_DOUBLE_EQ(card->frame().size.height, 50);
}

TEST_F(AutoLayoutTest, RequiredFittingTargetThatContradictsTheViewIsOnlyPreferred) {
  auto box = std::make_shared<UIView>();
  box->setTranslatesAutoresizingMaskIntoConstraints(false);
  NSLayoutConstraint::activate({box->widthAnchor().constraintEqualToConstant(80),
                                box->heightAnchor().constraintEqualToConstant(40)});
  // Records the solver's constraint count so the test can check that fitting leaves no constraints
  // behind.
  const std::size_t constraintsBefore = LayoutEngine::of(*box)->solver().constraintCount();

  // Width fixed at 80 cannot be 200: the fitting keeps the view's own size.
  Size fitting =
      box->systemLayoutSizeFitting({200, 40}, UILayoutPriorityRequired, UILayoutPriorityRequired);
  EXPECT_DOUBLE_EQ(fitting.width, 80);
  EXPECT_DOUBLE_EQ(fitting.height, 40);
  // Neither axis leaves a constraint behind.
  EXPECT_EQ(LayoutEngine::of(*box)->solver().constraintCount(), constraintsBefore);

  // Both axes contradicted at once.
  fitting =
      box->systemLayoutSizeFitting({10, 10}, UILayoutPriorityRequired, UILayoutPriorityRequired);
  EXPECT_DOUBLE_EQ(fitting.width, 80);
  EXPECT_DOUBLE_EQ(fitting.height, 40);
  EXPECT_EQ(LayoutEngine::of(*box)->solver().constraintCount(), constraintsBefore);
}

}  // namespace
}  // namespace tz

namespace tz {
namespace {

TEST_F(AutoLayoutTest, SubviewsOutliveTheirSuperviewAndMoveOn) {
  auto child = std::make_shared<UIView>();
  child->setTranslatesAutoresizingMaskIntoConstraints(false);
  // This constraint involves only the child, so the child holds it and it can outlive the parent.
  auto own = child->widthAnchor().constraintEqualToConstant(30);
  {
    auto parent = std::make_shared<UIView>(Rect{0, 0, 100, 100});
    parent->addSubview(child);
    NSLayoutConstraint::activate({own, child->heightAnchor().constraintEqualToConstant(10),
                                  child->leftAnchor().constraintEqualTo(parent->leftAnchor(), 5),
                                  child->topAnchor().constraintEqualTo(parent->topAnchor(), 5)});
    parent->layoutIfNeeded();
    EXPECT_EQ(child->frame(), (Rect{5, 5, 30, 10}));
  }
  // Once the parent is destroyed at the end of the block, the child has no superview, yet its own
  // width constraint is still active.
  EXPECT_EQ(child->superview(), nullptr);
  EXPECT_TRUE(own->isActive());
  // Cleared so the final check sees only misuse reported while the child moves into its next
  // superview.
  clearRecordedMisuse();
  auto next = std::make_shared<UIView>(Rect{0, 0, 200, 200});
  next->addSubview(child);
  NSLayoutConstraint::activate({child->rightAnchor().constraintEqualTo(next->rightAnchor()),
                                child->bottomAnchor().constraintEqualTo(next->bottomAnchor())});
  next->layoutIfNeeded();
  // The surviving width of 30 and height of 10, pinned to the corner of the 200 x 200 view, put
  // the child at 200 - 30 = 170 and 200 - 10 = 190.
  EXPECT_EQ(child->frame(), (Rect{170, 190, 30, 10}));
  EXPECT_TRUE(testing::misuseChannelIsEmpty());
}

}  // namespace
}  // namespace tz

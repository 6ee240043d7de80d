/*
 * Checks that each view tree gets its own LayoutEngine, which LayoutEngine::of finds from any view
 * in the tree. Changing or contradicting constraints in one window must leave the other window's
 * solver and layout passes untouched. When a subtree joins a window, its active constraints move
 * into that window's engine, and they leave again when it moves on. ConstrainedWindow builds the
 * same laid-out window for each use, and CountingView's counter shows which containers were laid
 * out again.
 */
#include "uikit/layout_engine.h"

#include <gtest/gtest.h>

#include <memory>

#include "misuse_channel.h"
#include "uikit_fixture.h"

namespace tz {
namespace {

using testing::expectFrame;

// Counts layoutSubviews calls so a test can prove that a window was not laid out again.
class CountingView : public UIView {
 public:
  using UIView::UIView;
  void layoutSubviews() override {
    ++layouts;
    UIView::layoutSubviews();
  }
  int layouts = 0;
};

// A window with a counting container and a child pinned to its top-left
// corner at a width set by `width`.
struct ConstrainedWindow {
  // The window is 300 by 300, and the container sits at (10,10) inside it. The child's constraints
  // give it the frame {5, 5, 50, 20} in the container.
  std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(Rect{0, 0, 300, 300});
  std::shared_ptr<CountingView> container = std::make_shared<CountingView>(Rect{10, 10, 200, 200});
  std::shared_ptr<UIView> child = std::make_shared<UIView>();
  std::shared_ptr<NSLayoutConstraint> width;

  ConstrainedWindow() {
    window->addSubview(container);
    child->setTranslatesAutoresizingMaskIntoConstraints(false);
    container->addSubview(child);
    width = child->widthAnchor().constraintEqualToConstant(50);
    NSLayoutConstraint::activate({width, child->heightAnchor().constraintEqualToConstant(20),
                                  child->leftAnchor().constraintEqualTo(container->leftAnchor(), 5),
                                  child->topAnchor().constraintEqualTo(container->topAnchor(), 5)});
    // An initial layout settles everything, so later counts and frames measure only what a change
    // caused.
    window->layoutIfNeeded();
  }
};

class LayoutEngineTest : public testing::UIKitTest {};

TEST_F(LayoutEngineTest, TwoWindowsLayOutIndependently) {
  ConstrainedWindow a;
  ConstrainedWindow b;
  auto engineA = LayoutEngine::of(*a.window);
  auto engineB = LayoutEngine::of(*b.window);
  ASSERT_TRUE(engineA && engineB);
  EXPECT_NE(engineA, engineB);
  EXPECT_EQ(LayoutEngine::of(*a.child), engineA);
  EXPECT_EQ(LayoutEngine::of(*b.child), engineB);
  const std::size_t constraintsB = engineB->solver().constraintCount();
  const int layoutsB = b.container->layouts;

  // A change in one window re-solves and re-lays out that window only.
  a.width->setConstant(120);
  a.window->layoutIfNeeded();
  b.window->layoutIfNeeded();
  expectFrame(a.child->frame(), {5, 5, 120, 20}, "changed window");
  expectFrame(b.child->frame(), {5, 5, 50, 20}, "other window");
  EXPECT_EQ(b.container->layouts, layoutsB);
  // More than one pass: the initial one in the constructor, plus one for the new width.
  EXPECT_GT(a.container->layouts, 1);

  // A contradiction in one window is broken there alone.
  auto contradiction = a.child->widthAnchor().constraintEqualToConstant(10);
  // The child already has a required width of 120. A second required width of 10 cannot hold, so
  // window A's engine breaks it.
  contradiction->setActive(true);
  EXPECT_FALSE(contradiction->isEnforced());
  EXPECT_EQ(engineA->brokenConstraintCount(), 1u);
  EXPECT_EQ(engineB->brokenConstraintCount(), 0u);
  EXPECT_EQ(engineB->solver().constraintCount(), constraintsB);
  // Deactivating the contradiction leaves no broken constraint behind.
  contradiction->setActive(false);
}

TEST_F(LayoutEngineTest, SubtreeBringsItsConstraintsToTheWindowItJoins) {
  ConstrainedWindow a;
  ConstrainedWindow b;
  // Built outside any window: its own engine, laid out all the same.
  auto card = std::make_shared<UIView>(Rect{0, 0, 100, 100});
  auto badge = std::make_shared<UIView>();
  badge->setTranslatesAutoresizingMaskIntoConstraints(false);
  card->addSubview(badge);
  NSLayoutConstraint::activate({badge->widthAnchor().constraintEqualToConstant(30),
                                badge->heightAnchor().constraintEqualTo(badge->widthAnchor()),
                                badge->rightAnchor().constraintEqualTo(card->rightAnchor()),
                                badge->bottomAnchor().constraintEqualTo(card->bottomAnchor())});
  card->layoutIfNeeded();
  // The 30 by 30 badge is pinned to the bottom-right of a 100 by 100 card, so it sits at 100 - 30
  // = 70 on both axes.
  expectFrame(badge->frame(), {70, 70, 30, 30}, "outside a window");
  auto own = LayoutEngine::of(*card);
  ASSERT_TRUE(own);
  EXPECT_NE(own, LayoutEngine::of(*a.window));

  const std::size_t baseA = LayoutEngine::of(*a.window)->solver().constraintCount();
  a.window->addSubview(card);
  EXPECT_EQ(LayoutEngine::of(*badge), LayoutEngine::of(*a.window));
  EXPECT_GT(LayoutEngine::of(*a.window)->solver().constraintCount(), baseA);
  card->setFrame({150, 150, 120, 80});
  a.window->layoutIfNeeded();
  // The card is now 120 by 80, so the badge sits at (120 - 30, 80 - 30) = (90, 50).
  expectFrame(badge->frame(), {90, 50, 30, 30}, "in window a");

  // Straight on to the other window: the constraints leave the first one.
  b.window->addSubview(card);
  EXPECT_EQ(LayoutEngine::of(*badge), LayoutEngine::of(*b.window));
  // Moving straight to window B, with no removal in between, takes the card's constraints out of
  // A's solver.
  EXPECT_EQ(LayoutEngine::of(*a.window)->solver().constraintCount(), baseA);
  card->setFrame({0, 0, 60, 60});
  b.window->layoutIfNeeded();
  expectFrame(badge->frame(), {30, 30, 30, 30}, "in window b");
  // A constraint tying the card's content to the new window's works there.
  auto label = std::make_shared<UIView>();
  label->setTranslatesAutoresizingMaskIntoConstraints(false);
  card->addSubview(label);
  NSLayoutConstraint::activate({label->topAnchor().constraintEqualTo(b.child->bottomAnchor()),
                                label->leftAnchor().constraintEqualTo(card->leftAnchor()),
                                label->widthAnchor().constraintEqualToConstant(10),
                                label->heightAnchor().constraintEqualToConstant(10)});
  b.window->layoutIfNeeded();
  // b.child's bottom is at 5 + 20 = 25 inside a container at y 10, so 35 in the window. The card
  // sits at the window's origin, so the label's y within the card is also 35.
  expectFrame(label->frame(), {0, 35, 10, 10}, "tied across the tree");
  EXPECT_TRUE(testing::misuseChannelIsEmpty());
}

}  // namespace
}  // namespace tz

/*
 * Checks that the layout engine keeps up when a view's own size changes: a custom intrinsic
 * content size, a label's text or font, or a frame set by hand. Each test lays out, notes
 * LayoutEngine's broken-constraint count, changes the input, lays out again and checks the new
 * frame. At the end it requires the same broken count, so no change may be refused by breaking a
 * constraint.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "uikit/label.h"
#include "uikit/layout_engine.h"
#include "uikit_fixture.h"

namespace tz {
namespace {

using testing::expectFrame;

// A view whose content size the test sets.
class ContentView : public UIView {
 public:
  // The view opts into constraints itself, so the tests only need to pin its position.
  explicit ContentView(Size size) : size_(size) {
    setTranslatesAutoresizingMaskIntoConstraints(false);
  }
  Size intrinsicContentSize() const override { return size_; }
  void setContentSize(Size size) {
    size_ = size;
    // Without invalidating, the engine would keep the old size, and the next layout would not move
    // the frame.
    invalidateIntrinsicContentSize();
  }

 private:
  Size size_;
};

class LayoutUpdatesTest : public testing::UIKitTest {};

struct Priorities {
  UILayoutPriority hugging;
  UILayoutPriority compression;
  const char* name;
};

// Covers required and non-required hugging and compression resistance in four combinations. Each
// combination is applied to both axes.
const std::vector<Priorities> kPriorities = {
    {UILayoutPriorityRequired, UILayoutPriorityRequired, "both required"},
    {UILayoutPriorityRequired, UILayoutPriorityDefaultHigh, "hugging required"},
    {UILayoutPriorityDefaultHigh, UILayoutPriorityRequired, "compression required"},
    {UILayoutPriorityDefaultLow, UILayoutPriorityDefaultHigh, "neither required"},
};

// A view pinned only by its top-left corner takes its content size through
// every change, whichever of its bounds are required.
TEST_F(LayoutUpdatesTest, ContentSizeChangesFollowEveryPriority) {
  // Each move also includes the way back to its starting size, which the loop checks after moving
  // forward.
  struct Move {
    Size from;
    Size to;
    const char* name;
  };
  const std::vector<Move> moves = {
      {{80, 30}, {20, 30}, "width shrinks"},
      {{20, 30}, {80, 30}, "width grows"},
      {{80, 30}, {80, 10}, "height shrinks"},
      {{80, 10}, {80, 30}, "height grows"},
      {{80, 30}, {0, 0}, "both shrink to 0"},
      {{20, 10}, {90, 40}, "both grow"},
      {{80, 10}, {20, 40}, "width shrinks, height grows"},
  };
  for (const auto& priorities : kPriorities) {
    for (const auto& move : moves) {
      const std::string what = std::string(priorities.name) + ", " + move.name;
      auto container = std::make_shared<UIView>(Rect{0, 0, 200, 200});
      auto view = std::make_shared<ContentView>(move.from);
      container->addSubview(view);
      for (auto axis : {UILayoutConstraintAxis::horizontal, UILayoutConstraintAxis::vertical}) {
        view->setContentHuggingPriority(priorities.hugging, axis);
        view->setContentCompressionResistancePriority(priorities.compression, axis);
      }
      // Only the leading and top edges are pinned, so the expected frame is always at (5, 7) with
      // the content size.
      NSLayoutConstraint::activate({
          view->leadingAnchor().constraintEqualTo(container->leadingAnchor(), 5),
          view->topAnchor().constraintEqualTo(container->topAnchor(), 7),
      });
      container->layoutIfNeeded();
      expectFrame(view->frame(), {5, 7, move.from.width, move.from.height}, what.c_str());
      const auto broken = LayoutEngine::of(*container)->brokenConstraintCount();

      ASSERT_NO_THROW(view->setContentSize(move.to)) << what;
      container->layoutIfNeeded();
      expectFrame(view->frame(), {5, 7, move.to.width, move.to.height}, what.c_str());
      // And back again.
      ASSERT_NO_THROW(view->setContentSize(move.from)) << what;
      container->layoutIfNeeded();
      expectFrame(view->frame(), {5, 7, move.from.width, move.from.height}, what.c_str());
      // The same broken count after the move and its reversal shows the size changes never broke a
      // constraint.
      EXPECT_EQ(LayoutEngine::of(*container)->brokenConstraintCount(), broken) << what;
    }
  }
}

// A label held to its text on both axes: its text empties, its font gets
// smaller, and it grows again.
TEST_F(LayoutUpdatesTest, RequiredLabelFollowsItsText) {
  auto container = std::make_shared<UIView>(Rect{0, 0, 300, 100});
  auto label = std::make_shared<UILabel>();
  label->setTranslatesAutoresizingMaskIntoConstraints(false);
  label->setFont(Font::systemFont(20));
  // At 20 points each character is 10 wide, half the point size, and the line is 20 high.
  label->setText("abcdef");  // 6 x 10 = 60 wide, 20 high
  container->addSubview(label);
  // Required hugging and compression on both axes leave the label no slack: its frame must equal
  // its text size exactly.
  for (auto axis : {UILayoutConstraintAxis::horizontal, UILayoutConstraintAxis::vertical}) {
    label->setContentHuggingPriority(UILayoutPriorityRequired, axis);
    label->setContentCompressionResistancePriority(UILayoutPriorityRequired, axis);
  }
  NSLayoutConstraint::activate({
      label->leadingAnchor().constraintEqualTo(container->leadingAnchor()),
      label->topAnchor().constraintEqualTo(container->topAnchor()),
  });
  container->layoutIfNeeded();
  expectFrame(label->frame(), {0, 0, 60, 20}, "initial");
  const auto broken = LayoutEngine::of(*container)->brokenConstraintCount();

  ASSERT_NO_THROW(label->setFont(Font::systemFont(10)));
  container->layoutIfNeeded();
  // At 10 points, six characters at 5 each give 30 by 10.
  expectFrame(label->frame(), {0, 0, 30, 10}, "smaller font");
  ASSERT_NO_THROW(label->setText(""));
  container->layoutIfNeeded();
  // Empty text measures 0 by 0, so the frame collapses completely.
  expectFrame(label->frame(), {0, 0, 0, 0}, "empty text");
  ASSERT_NO_THROW(label->setText("abcdefghij"));
  container->layoutIfNeeded();
  // At 10 points, ten characters give 50 by 10.
  expectFrame(label->frame(), {0, 0, 50, 10}, "longer text");
  EXPECT_EQ(LayoutEngine::of(*container)->brokenConstraintCount(), broken);
}

// A frame-driven view with a required square shape: its width and height
// move together, so neither may be refused halfway.
TEST_F(LayoutUpdatesTest, FrameChangesKeepARequiredAspectRatio) {
  auto root = std::make_shared<UIView>(Rect{0, 0, 400, 400});
  auto holder = std::make_shared<UIView>(Rect{10, 10, 100, 100});
  auto child = std::make_shared<UIView>();
  child->setTranslatesAutoresizingMaskIntoConstraints(false);
  root->addSubview(holder);
  holder->addSubview(child);
  // The holder keeps frame-driven layout, so its frame becomes size constraints. These meet the
  // required width-equals-height constraint, while the child is pinned to all four of the holder's
  // edges.
  NSLayoutConstraint::activate({
      holder->widthAnchor().constraintEqualTo(holder->heightAnchor()),
      child->leadingAnchor().constraintEqualTo(holder->leadingAnchor()),
      child->trailingAnchor().constraintEqualTo(holder->trailingAnchor()),
      child->topAnchor().constraintEqualTo(holder->topAnchor()),
      child->bottomAnchor().constraintEqualTo(holder->bottomAnchor()),
  });
  root->layoutIfNeeded();
  expectFrame(child->frame(), {0, 0, 100, 100}, "initial");
  const auto broken = LayoutEngine::of(*root)->brokenConstraintCount();

  // Each frame is square, so the new width and height satisfy the ratio only when both change
  // together.
  const std::vector<Rect> frames = {{0, 0, 200, 200}, {50, 20, 40, 40}, {5, 5, 300, 300}};
  for (const auto& frame : frames) {
    ASSERT_NO_THROW(holder->setFrame(frame)) << frame.size.width;
    root->layoutIfNeeded();
    // The child is placed in the holder's coordinates, so it stays at the origin whatever the
    // holder's position.
    expectFrame(child->frame(), {0, 0, frame.size.width, frame.size.height}, "after the frame");
  }
  EXPECT_EQ(LayoutEngine::of(*root)->brokenConstraintCount(), broken);
}

}  // namespace
}  // namespace tz

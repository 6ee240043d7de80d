/*
 * Checks the layout helpers: addAnchored, which moves a view under a new superview and makes one
 * active constraint per anchor set; the pinning shorthands; addSubviews; EdgeInsets arithmetic;
 * and how reuseIdentifier names a type. Results are read by laying out the root and reading the
 * solved frame.
 */
#include "utils/uikit/auto_layout.h"

#include <gtest/gtest.h>

#include "tests/utils/uikit/uikit_test_fixture.h"
#include "utils/uikit/insets.h"
#include "utils/uikit/reusable.h"

namespace tz {
namespace {

using testing::expectRect;

// A 200 x 100 root and an unplaced view; solved() lays out the root and returns the view's
// resulting frame.
struct LayoutFixture {
  std::shared_ptr<UIView> root = std::make_shared<UIView>(Rect{0, 0, 200, 100});
  std::shared_ptr<UIView> view = std::make_shared<UIView>();
  Rect solved() {
    root->layoutIfNeeded();
    return view->frame();
  }
};

// Each edge moves in by its inset plus its offset, with values in top, left, bottom, right order.
// For example x = 2 + 20 = 22, y = 1 + 10 = 11, and the right edge comes in 4 + 40 = 44, giving
// width 200 - 22 - 44.
TEST(AutoLayoutTest, AddAnchoredAddsInsetsAndOffsetsEdgeByEdge) {
  LayoutFixture f;
  auto former = std::make_shared<UIView>();
  // The view starts under another view, so the test shows that addAnchored moves it out.
  former->addSubview(f.view);
  Anchors anchors;
  anchors.top = f.root->topAnchor();
  anchors.left = f.root->leftAnchor();
  anchors.bottom = f.root->bottomAnchor();
  anchors.right = f.root->rightAnchor();
  anchors.insets = {1, 2, 3, 4};
  anchors.offset = {10, 20, 30, 40};
  auto made = addAnchored(f.view, f.root, anchors);
  EXPECT_EQ(f.view->superview(), f.root);
  EXPECT_TRUE(former->subviews().empty());
  EXPECT_FALSE(f.view->translatesAutoresizingMaskIntoConstraints());
  ASSERT_EQ(made.size(), 4u);
  // The constraints come back in top, left, bottom, right order.
  const NSLayoutAttribute order[] = {NSLayoutAttribute::top, NSLayoutAttribute::left,
                                     NSLayoutAttribute::bottom, NSLayoutAttribute::right};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(made[i]->firstAttribute(), order[i]);
    EXPECT_TRUE(made[i]->isActive());
  }
  expectRect(f.solved(), {22, 11, 200 - 22 - 44, 100 - 11 - 33}, "edges");
}

// Centred 50 x 20 in 200 x 100 gives x = (200 - 50) / 2 = 75 and y = (100 - 20) / 2 = 40. Offset
// {5, 6, 0, 0} moves top by 5 and left by 6 while the size matches the root.
TEST(AutoLayoutTest, AddAnchoredSizesAndCentres) {
  struct Case {
    const char* name;
    std::function<void(Anchors&, UIView& root)> configure;
    Rect expected;
  };
  const Case cases[] = {
      {"constants and centre",
       [](Anchors& a, UIView& root) {
         a.widthConstant = 50;
         a.heightConstant = 20;
         a.centerX = root.centerXAnchor();
         a.centerY = root.centerYAnchor();
       },
       {75, 40, 50, 20}},
      {"dimensions and top left",
       [](Anchors& a, UIView& root) {
         a.width = root.widthAnchor();
         a.height = root.heightAnchor();
         a.top = root.topAnchor();
         a.left = root.leftAnchor();
         a.offset = {5, 6, 0, 0};
       },
       {6, 5, 200, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutFixture f;
    Anchors anchors;
    c.configure(anchors, *f.root);
    addAnchored(f.view, f.root, anchors);
    expectRect(f.solved(), c.expected, c.name);
  }
  LayoutFixture empty;
  // Empty Anchors make no constraints but still add the view to the root.
  EXPECT_TRUE(addAnchored(empty.view, empty.root, {}).empty());
  EXPECT_EQ(empty.view->superview(), empty.root);
}

TEST(AutoLayoutTest, PinnedToTheSuperviewOrAnotherView) {
  LayoutFixture f;
  // Insets {1, 2, 3, 4} give x 2, y 1, width 200 - 2 - 4 = 194 and height 100 - 1 - 3 = 96.
  auto made = addPinned(f.view, f.root, {1, 2, 3, 4});
  EXPECT_EQ(made.size(), 4u);
  expectRect(f.solved(), {2, 1, 194, 96}, "pinned");

  LayoutFixture g;
  auto other = std::make_shared<UIView>(Rect{10, 10, 50, 30});
  g.root->addSubview(other);
  // The frame follows other at (10, 10, 50, 30) inset by 1, giving (11, 11, 48, 28), while the
  // superview is the root, not other.
  addPinnedToView(g.view, g.root, other, {1, 1, 1, 1});
  EXPECT_EQ(g.view->superview(), g.root);
  expectRect(g.solved(), {11, 11, 48, 28}, "pinned to other");
}

TEST(AutoLayoutTest, AddSubviewsKeepsOrder) {
  auto root = std::make_shared<UIView>();
  auto a = std::make_shared<UIView>();
  auto b = std::make_shared<UIView>();
  addSubviews(*root, {a, b});
  ASSERT_EQ(root->subviews().size(), 2u);
  EXPECT_EQ(root->subviews()[0], a);
  EXPECT_EQ(root->subviews()[1], b);
}

TEST(InsetsTest, ArithmeticEdgeByEdge) {
  EdgeInsets a{1, 2, 3, 4};
  EXPECT_EQ((a + EdgeInsets{10, 20, 30, 40}), (EdgeInsets{11, 22, 33, 44}));
  // Insets are top, left, bottom, right: mirrored swaps left and right. Inset of a 10 x 10 size
  // gives 10 - 2 - 4 = 4 wide and 10 - 1 - 3 = 6 high.
  EXPECT_EQ(mirrored(a), (EdgeInsets{1, 4, 3, 2}));
  EXPECT_EQ(inset(Size{10, 10}, a), (Size{4, 6}));
  EXPECT_EQ(inset(Rect{0, 0, 10, 10}, a), (Rect{2, 1, 4, 6}));
  // Negative insets grow; too large ones leave a negative size as asked.
  EXPECT_EQ(inset(Rect{5, 5, 10, 10}, EdgeInsets::all(-15)), (Rect{-10, -10, 40, 40}));
  EXPECT_EQ(inset(Rect{0, 0, 4, 4}, EdgeInsets::all(3)), (Rect{3, 3, -2, -2}));
}

// PlainCell has no reuseIdentifier and is named by its type. NamedCell's static reuseIdentifier
// takes precedence. Wrapper shows a template argument kept in the name.
class PlainCell {};
class NamedCell {
 public:
  static std::string reuseIdentifier() { return "custom-cell"; }
};
template <typename T>
class Wrapper {};

TEST(ReusableTest, IdentifierIsTheTypesOwnName) {
  EXPECT_EQ(reuseIdentifier<PlainCell>(), "PlainCell");
  EXPECT_EQ(reuseIdentifier<NamedCell>(), "custom-cell");
  EXPECT_EQ(reuseIdentifier<UIView>(), "UIView");
  EXPECT_EQ(reuseIdentifier<Wrapper<int>>(), "Wrapper<int>");
}

}  // namespace
}  // namespace tz

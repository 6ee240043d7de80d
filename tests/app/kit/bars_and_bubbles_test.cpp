/*
 * Tests the kit's corner-rounding shape, the clipCorners modifier, the bar view and the bubble
 * view. Each test either draws a Path or lays a view out in a ui::ViewGraph, then inspects the
 * result. The fixture installs a FixedTextMeasurer so text sizes are predictable, and removes it
 * afterwards; MainQueueTestScope holds the test queue for the fixture's life. reachesPoint decides
 * whether a corner is square by checking whether any path element ends exactly on that corner's
 * point, and both the rounding and clipping tests rely on it. Lookups by identifier, type name or
 * text go through require, which turns a missing node into an exception.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/kit/bar_view.h"
#include "app/kit/bubble_view.h"
#include "app/kit/rounded_corners.h"
#include "dispatch/main_queue.h"
#include "graphics/text_measurer.h"
#include "swiftui/inspection.h"
#include "swiftui/view_graph.h"

namespace tz {
namespace {

// Throws a runtime_error naming `what` when a lookup failed, so the test fails with a message
// instead of dereferencing null.
const ui::Node& require(const ui::Node* node, const std::string& what) {
  if (!node) throw std::runtime_error("no node: " + what);
  return *node;
}

class KitTest : public ::testing::Test {
 protected:
  // Text sizes in every test below depend on this fixed measurer. The destructor sets it back to
  // null so it does not carry over into other suites.
  KitTest() { setTextMeasurer(std::make_shared<FixedTextMeasurer>()); }
  ~KitTest() override { setTextMeasurer(nullptr); }
  MainQueueTestScope queue_;
};

// The corner points a path passes through exactly (line ends), rounded
// corners pass through none of their own corner point.
bool reachesPoint(const Path& path, Point corner) {
  // Only each element's last point counts: for a line that is its end point, while a curve's
  // control points are skipped. A rounded corner's curve ends beside the corner, so it leaves
  // reached false.
  bool reached = false;
  path.forEachElement([&](const PathElement& element) {
    const int count = element.pointCount();
    // The count > 0 check keeps an element with no points from indexing points[-1].
    if (count > 0 && element.points[count - 1] == corner) reached = true;
  });
  return reached;
}

TEST_F(KitTest, RoundedCornersRoundOnlyTheChosenCorners) {
  const Rect box{0, 0, 100, 60};
  struct Case {
    UIRectCorner corners;
    std::vector<bool> square;  // top-left, top-right, bottom-right, bottom-left
  };
  // Each case pairs a corner set with the expected squareness of the four corners, in
  // cornerPoints' order. For example, topLeft|bottomRight rounds indices 0 and 2 and leaves 1 and
  // 3 square.
  const Case cases[] = {
      {UIRectCorner{}, {true, true, true, true}},
      {UIRectCorner::all(), {false, false, false, false}},
      {UIRectCorner::topLeft() | UIRectCorner::bottomRight(), {false, true, false, true}},
      {UIRectCorner::bottomLeft(), {true, true, true, false}},
  };
  const Point cornerPoints[] = {{0, 0}, {100, 0}, {100, 60}, {0, 60}};
  for (const auto& c : cases) {
    const Path path = RoundedCorners(12, c.corners).path(box);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(reachesPoint(path, cornerPoints[i]), c.square[i])
          << "corners " << int(c.corners.bits) << ", corner " << i;
    }
    // Whatever corners are chosen, the straight edges still touch every side, so the bounding box
    // must equal the whole 100x60 box.
    EXPECT_EQ(path.pathBoundingBox(), box);
  }
  // A radius larger than half a side is cut to it: still inside the box.
  EXPECT_EQ(RoundedCorners(500, UIRectCorner::all()).path(box).pathBoundingBox(), box);
  // A zero-width rect yields an empty path rather than a degenerate one.
  EXPECT_TRUE(RoundedCorners(10, UIRectCorner::all()).path(Rect{0, 0, 0, 10}).isEmpty());
}

TEST_F(KitTest, ClipCornersClipsTwiceWithTheTwoRadii) {
  ui::ViewGraph graph(clipCorners(ui::View(Color::white()).accessibilityIdentifier("bubble"),
                                  UIRectCorner::topLeft(), 4, 18)
                          .frame(100, 50),
                      {200, 200}, {});
  graph.update();
  auto clips =
      ui::findAllNodes(graph, [](const ui::Node& node) { return bool(node.effects.clipPath); });
  // Exactly two nodes carry a clip path, one per radius. The checks below treat clips[0] as the
  // outer clip, so they rely on findAllNodes listing ancestors before descendants.
  ASSERT_EQ(clips.size(), 2u);
  const Rect box = require(ui::findIdentifier(graph, "bubble"), "bubble").frame;
  const Point topLeft = box.origin, topRight{box.maxX(), box.minY()};
  // The outer clip rounds the listed corner, the inner one the others.
  EXPECT_FALSE(reachesPoint(*clips[0]->effects.clipPath, topLeft));
  EXPECT_TRUE(reachesPoint(*clips[0]->effects.clipPath, topRight));
  EXPECT_TRUE(reachesPoint(*clips[1]->effects.clipPath, topLeft));
  EXPECT_FALSE(reachesPoint(*clips[1]->effects.clipPath, topRight));
}

TEST_F(KitTest, BarOpacityIsClampedAndFadesTintBlurAndDividerTogether) {
  // Opacity outside 0...1 is clamped at construction: -0.5 reads back as 0, and 1.7 as 1.
  EXPECT_EQ(BarView(60, Color::white(), 15, -0.5, BarViewSeparator::none, {}, ui::Text("t"))
                .backgroundOpacity.wrappedValue(),
            0);
  EXPECT_EQ(BarView(60, Color::white(), 15, 1.7, BarViewSeparator::none, {}, ui::Text("t"))
                .backgroundOpacity.wrappedValue(),
            1);

  struct Case {
    BarViewSeparator separator;
    int dividers;
  };
  // Each separator choice is laid out with blur 20 and opacity 0.5. The none case expects no
  // Divider node; top and bottom expect one each.
  for (const auto& c : {Case{BarViewSeparator::none, 0}, Case{BarViewSeparator::top, 1},
                        Case{BarViewSeparator::bottom, 1}}) {
    ui::ViewGraph graph(ui::View(BarView(60, Color(1, 0, 0), 20, 0.5, c.separator,
                                         EdgeInsets{0, 20, 0, 20}, ui::Text("Title"))),
                        {390, 844}, {});
    graph.update();
    // The bar was given blur 20 but the node's radius is 10, so the blur is expected to be scaled
    // by the 0.5 opacity.
    EXPECT_EQ(require(ui::findType(graph, "blur"), "blur").effects.blurRadius, 10);
    auto dividers =
        ui::findAllNodes(graph, [](const ui::Node& node) { return node.typeName == "Divider"; });
    ASSERT_EQ(static_cast<int>(dividers.size()), c.dividers);
    for (const auto* divider : dividers) {
      // Every divider sits under an opacity node of 0.5, the same fade as the tint and blur.
      EXPECT_EQ(require(ui::ancestorOfType(*divider, "opacity"), "divider opacity").effects.opacity,
                0.5);
    }
    const Rect title = require(ui::findText(graph, "Title"), "title").frame;
    // A tolerance of 31 around 30 only checks that the title's centre lies between -1 and 61
    // points below the blur's top edge, that is, within the 60-point bar.
    EXPECT_NEAR(title.midY() - require(ui::findType(graph, "blur"), "blur").frame.minY(), 30, 31);
  }
}

TEST_F(KitTest, BarWithoutHeightTakesItsPaddedContentAndFullWidth) {
  // With no height the bar sizes to its padded content. The Spacer takes the rest of the VStack,
  // so the bar is not stretched.
  ui::ViewGraph graph(
      ui::VStack(0, {ui::View(BarView(std::nullopt, Color::white(), 0, 1, BarViewSeparator::none,
                                      EdgeInsets{10, 20, 10, 20},
                                      ui::Text("Chats").accessibilityIdentifier("title"))),
                     ui::Spacer()}),
      {390, 844}, {});
  graph.update();
  const Rect title = require(ui::findIdentifier(graph, "title"), "title").frame;
  const auto* bar = ui::findType(graph, "BarView");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->frame.width(), 390);
  // The 10 top and 10 bottom insets make the height the title's height + 20; the width fills the
  // whole 390-point graph.
  EXPECT_EQ(bar->frame.height(), title.height() + 20);
}

TEST_F(KitTest, BubbleLeavesRoomForItsArrowBelowTheContent) {
  // fixedSize keeps the bubble at its ideal size, so its frame can be compared directly with the
  // text's.
  ui::ViewGraph graph(ui::View(BubbleView{EdgeInsets{8, 12, 8, 12},
                                          ui::Text("Listening").accessibilityIdentifier("text"),
                                          ui::View(Color(0, 0, 1)), 9})
                          .fixedSize(),
                      {390, 844}, {});
  graph.update();
  const Rect text = require(ui::findIdentifier(graph, "text"), "text").frame;
  const auto* bubble = ui::findType(graph, "BubbleView");
  ASSERT_NE(bubble, nullptr);
  // The 8+8 vertical insets plus the 9-point arrow give text height + 16 + 9. The width adds only
  // the 12+12 horizontal insets.
  EXPECT_EQ(bubble->frame.height(), text.height() + 16 + 9);
  EXPECT_EQ(bubble->frame.width(), text.width() + 24);
  // The test expects a mask node somewhere in the graph.
  EXPECT_NE(ui::findType(graph, "mask"), nullptr);
}

}  // namespace
}  // namespace tz

/*
 * Checks three view helpers by building ViewGraph trees, laying them out and, where it matters,
 * rendering them at scale 2 to sample pixels. foregroundGradient must leave the text's frame and
 * its neighbour's unchanged, mask a gradient by the same text, and paint only the glyphs.
 * reverseMask must show its view everywhere except under the mask, at each alignment, without
 * changing the view's frame. scrollBounceBehaviorIfAvailable must leave scroll views scrolling
 * within their content and never bouncing, for every behaviour. The fixture resets the text
 * measurer and supplies a main queue test clock for gestures.
 */
#include "app/images/view_modifiers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dispatch/main_queue.h"
#include "graphics/bitmap.h"
#include "graphics/text_measurer.h"
#include "render/node_snapshot.h"
#include "swiftui/inspection.h"
#include "swiftui/view_graph.h"

namespace tz {
namespace {

const Color kRed(1, 0, 0);
const Color kBlue(0, 0, 1);
const Color kGreen(0, 1, 0);

class ViewModifiersTest : public ::testing::Test {
 protected:
  // The scroll test installs a FixedTextMeasurer; resetting here keeps it from carrying into the
  // tests that follow it.
  void SetUp() override { setTextMeasurer(nullptr); }
  MainQueueTestScope queue_;
};

// Red on the leading edge and blue on the trailing one; the pixel test below counts on red at the
// left and blue at the right.
ui::LinearGradient redToBlue() {
  return ui::LinearGradient(std::vector<Color>{kRed, kBlue}, ui::UnitPoint::leading(),
                            ui::UnitPoint::trailing());
}

ui::View bigText(const std::string& text) {
  // A green text colour makes it easy to tell if the text's own colour ever shows through the
  // gradient.
  return ui::Text(text).font(Font::boldSystemFont(60)).foregroundColor(kGreen);
}

// Throwing rather than returning null turns a missing text into a test failure instead of a null
// dereference.
const ui::Node& textNode(const ui::ViewGraph& graph, const std::string& text) {
  const ui::Node* node = ui::findText(graph, text);
  if (!node) throw std::runtime_error("no text " + text);
  return *node;
}

TEST_F(ViewModifiersTest, GradientTextTakesTheTextsPlaceAndCoversItExactly) {
  // The neighbour's frame shows whether the helper changed the text's size.
  auto row = [](ui::View first) {
    // With no spacing, "after" starts where the first view ends, so any change in that view's
    // width moves "after"'s frame.
    return ui::HStack(ui::VerticalAlignment::top, 0, {std::move(first), ui::Text("after")});
  };
  ui::ViewGraph plain(row(bigText("Glow")), {390, 200}, {});
  ui::ViewGraph tinted(row(foregroundGradient(bigText("Glow"), redToBlue())), {390, 200}, {});
  plain.update();
  tinted.update();
  EXPECT_EQ(textNode(tinted, "Glow").frame, textNode(plain, "Glow").frame);
  EXPECT_EQ(textNode(tinted, "after").frame, textNode(plain, "after").frame);

  // The gradient node is found by its content: a shape filled with a linear gradient.
  const ui::Node* gradient = ui::findNode(tinted, [](const ui::Node& node) {
    const auto* shape = node.contentAs<ui::ShapeContent>();
    return shape && shape->fill && shape->fill->kind == ui::Fill::Kind::linearGradient;
  });
  ASSERT_NE(gradient, nullptr);
  EXPECT_EQ(ui::contentOf<ui::ShapeContent>(*gradient).fill->stops, redToBlue().stops);
  // The gradient sits over the text (drawn after it) on the same frame, and
  // its mask is the same text laid out on that frame.
  const ui::Node* masked = gradient;
  while (masked && !masked->effects.mask) masked = masked->parent;
  ASSERT_NE(masked, nullptr);
  EXPECT_EQ(masked->frame, textNode(tinted, "Glow").frame);
  std::vector<const ui::Node*> maskTexts;
  ui::forEachNode(*masked->effects.mask, [&](const ui::Node& node) {
    if (node.contentAs<ui::TextContent>()) maskTexts.push_back(&node);
  });
  ASSERT_EQ(maskTexts.size(), 1u);
  EXPECT_EQ(ui::contentOf<ui::TextContent>(*maskTexts[0]).text, "Glow");
  EXPECT_EQ(ui::contentOf<ui::TextContent>(*maskTexts[0]).font,
            ui::contentOf<ui::TextContent>(textNode(tinted, "Glow")).font);
  EXPECT_EQ(maskTexts[0]->frame, textNode(tinted, "Glow").frame);
  EXPECT_EQ(gradient->frame, textNode(tinted, "Glow").frame);
}

TEST_F(ViewModifiersTest, GlyphsShowTheGradientAndNothingElseIsPainted) {
  ui::ViewGraph graph(
      ui::ZStack({ui::View(Color::white()), foregroundGradient(bigText("HHHH"), redToBlue())}),
      {390, 200}, {});
  graph.update();
  const Rect frame = textNode(graph, "HHHH").frame;
  // The text must be wide enough for its left and right quarters to hold many pixels each.
  ASSERT_GT(frame.width(), 100);
  // At scale 2, each point covers 2 x 2 pixels, so frame values are doubled to find pixels.
  const Image image = renderGraphToImage(graph, 2);
  const auto bitmap = image.bitmap();

  int glyph = 0, blank = 0, greenGlyph = 0, redLeft = 0, blueLeft = 0, redRight = 0, blueRight = 0;
  for (int y = static_cast<int>(frame.minY() * 2); y < static_cast<int>(frame.maxY() * 2); ++y) {
    for (int x = static_cast<int>(frame.minX() * 2); x < static_cast<int>(frame.maxX() * 2); ++x) {
      const Color c = bitmap->color(x, y);
      // Near-white pixels are the background showing between glyphs.
      if (c.red() > 0.97 && c.green() > 0.97 && c.blue() > 0.97) {
        ++blank;
        continue;
      }
      ++glyph;
      // Green stronger than red and blue together would mean the text's own colour leaked through.
      if (c.green() > c.red() + c.blue()) ++greenGlyph;
      if (c.green() > 0.2) continue;  // an edge pixel, mixed with the white
      // u is the horizontal fraction across the text frame, with the pixel x halved back to
      // points; a pixel at 2 x (minX + 0.1 x width) gives u = 0.1.
      const double u = (x / 2.0 - frame.minX()) / frame.width();
      if (u < 0.25) (c.red() > c.blue() ? redLeft : blueLeft)++;
      if (u > 0.75) (c.blue() > c.red() ? blueRight : redRight)++;
    }
  }
  const int area = glyph + blank;
  // More than a tenth of the frame must be glyphs and more than a fifth background, so neither an
  // empty render nor a filled rectangle passes.
  EXPECT_GT(glyph, area / 10) << "the glyphs are painted";
  EXPECT_GT(blank, area / 5) << "only the glyphs are painted, not the whole frame";
  EXPECT_EQ(greenGlyph, 0) << "the text's own colour never shows";
  EXPECT_GT(redLeft, 50);
  EXPECT_EQ(blueLeft, 0);
  EXPECT_GT(blueRight, 50);
  EXPECT_EQ(redRight, 0);
}

// A 100 x 60 red rectangle at the top-left of a 200 x 100 screen, with a
// 40 x 40 circle cut out of it.
ui::View redWithHole(ui::Alignment alignment) {
  // The blue fill of the circle does not matter; only where the mask covers is used.
  return reverseMask(ui::View(kRed).frame(100, 60).accessibilityIdentifier("red"), alignment,
                     ui::Circle().fill(kBlue).frame(40, 40));
}

// The spacers push the view to the top-left corner, giving it the frame (0, 0, 100, 60) checked
// below.
ui::View topLeft(ui::View view) {
  return ui::VStack(
      ui::HorizontalAlignment::leading, 0,
      {ui::HStack(ui::VerticalAlignment::top, 0, {std::move(view), ui::Spacer()}), ui::Spacer()});
}

TEST_F(ViewModifiersTest, ReverseMaskShowsTheViewEverywhereButUnderTheMask) {
  struct Case {
    const char* name;
    ui::Alignment alignment;
    Point hole;  // centre of the circle
  };
  // For a 40-point circle (radius 20) in a 100 x 60 view: the centre is (50,30), top leading
  // (20,20), bottom trailing (80,40), leading (20,30).
  const Case cases[] = {
      {"centre", ui::Alignment::center(), {50, 30}},
      {"top leading", ui::Alignment::topLeading(), {20, 20}},
      {"bottom trailing", ui::Alignment::bottomTrailing(), {80, 40}},
      {"leading", ui::Alignment::leading(), {20, 30}},
  };
  // Fully transparent, since nothing is drawn behind the view.
  const Color clear(0, 0, 0, 0);
  for (const Case& c : cases) {
    ui::ViewGraph graph(topLeft(redWithHole(c.alignment)), {200, 100}, {});
    graph.update();
    ASSERT_EQ(ui::findIdentifier(graph, "red")->frame, Rect(0, 0, 100, 60)) << c.name;
    const auto bitmap = renderGraphToImage(graph, 2).bitmap();
    // Converts a point to the pixel at twice its coordinates.
    auto at = [&](Point p) {
      return bitmap->color(static_cast<int>(p.x * 2), static_cast<int>(p.y * 2));
    };
    // A tolerance of 0.03 per channel allows for antialiasing at sampled edges.
    auto near = [](const Color& a, const Color& b) {
      return std::abs(a.red() - b.red()) < 0.03 && std::abs(a.green() - b.green()) < 0.03 &&
             std::abs(a.blue() - b.blue()) < 0.03 && std::abs(a.alpha() - b.alpha()) < 0.03;
    };
    // Transparent inside the circle, red around it, nothing outside the view.
    EXPECT_TRUE(near(at(c.hole), clear)) << c.name;
    // 15 points from the centre is well inside the radius of 20.
    EXPECT_TRUE(near(at({c.hole.x + 15, c.hole.y}), clear)) << c.name;
    EXPECT_TRUE(near(at({c.hole.x - 15, c.hole.y}), clear)) << c.name;
    EXPECT_TRUE(near(at({c.hole.x, c.hole.y - 15}), clear)) << c.name;
    // The red view's four corners, plus points 22 from the centre, just past the circle's edge.
    for (Point red : {Point{1, 1}, Point{99, 1}, Point{1, 59}, Point{99, 59},
                      Point{c.hole.x + 22, c.hole.y}, Point{c.hole.x - 22, c.hole.y}}) {
      // For the leading cases, hole.x - 22 is -2, off the view, so that point is skipped.
      if (red.x < 0 || red.x >= 100) continue;
      // The circle's bounding corner is outside the circle.
      EXPECT_TRUE(near(at(red), kRed)) << c.name << " at " << red.x << "," << red.y;
    }
    // (-18,-18) from the centre is about 25.5 points away, past the radius of 20.
    EXPECT_TRUE(near(at({c.hole.x - 18, c.hole.y - 18}), kRed)) << c.name;
    // (150,50) lies right of the view and (50,80) below it; both must stay clear.
    EXPECT_TRUE(near(at({150, 50}), clear)) << c.name;
    EXPECT_TRUE(near(at({50, 80}), clear)) << c.name;
  }
}

TEST_F(ViewModifiersTest, ReverseMaskKeepsTheViewsFrame) {
  auto row = [](ui::View first) {
    return ui::HStack(ui::VerticalAlignment::top, 0,
                      {std::move(first).accessibilityIdentifier("first"),
                       ui::Text("after").accessibilityIdentifier("after")});
  };
  // A mask larger than the view does not grow it either.
  for (double side : {10.0, 500.0}) {
    ui::ViewGraph plain(row(ui::View(kRed).frame(120, 80)), {390, 200}, {});
    ui::ViewGraph masked(row(reverseMask(ui::View(kRed).frame(120, 80), ui::Alignment::topLeading(),
                                         ui::Circle().fill(kBlue).frame(side, side))),
                         {390, 200}, {});
    plain.update();
    masked.update();
    // Equal frames for the view and for the text after it show that reverseMask neither shrinks
    // nor grows the view.
    EXPECT_EQ(ui::findIdentifier(masked, "first")->frame, ui::findIdentifier(plain, "first")->frame)
        << side;
    EXPECT_EQ(ui::findIdentifier(masked, "after")->frame, ui::findIdentifier(plain, "after")->frame)
        << side;
  }
}

// Rows of 40 points in a scroll view of 300: 3 rows fit, 30 do not.
ui::View rows(int count) {
  // Each row is 40 points high and named "row i" so row 0 can be found after scrolling.
  return ui::ForEach(count, [](int i) {
    const std::string name = "row " + std::to_string(i);
    return ui::Text(name).frame(std::nullopt, 40).accessibilityIdentifier(name);
  });
}

// Row 0's top tells how far the content has scrolled.
double rowTop(const ui::ViewGraph& graph) {
  const ui::Node* row = ui::findIdentifier(graph, "row 0");
  if (!row) throw std::runtime_error("no row 0");
  return row->frame.minY();
}

TEST_F(ViewModifiersTest, ScrollViewsKeepScrollingAndNeverBounceWithEveryBehaviour) {
  // Installed for this test only; the next SetUp clears it.
  setTextMeasurer(std::make_shared<FixedTextMeasurer>());
  const ScrollBounceBehavior behaviours[] = {ScrollBounceBehavior::automatic,
                                             ScrollBounceBehavior::always,
                                             ScrollBounceBehavior::basedOnSize};
  struct Case {
    int rows;
    double dragUp;        // points the finger moves up
    double firstRowMinY;  // where row 0 ends up
  };
  // The furthest 30 rows can scroll is 30 x 40 - 300 = 900 points, so a 5000-point drag ends at
  // -900.
  const Case cases[] = {
      {3, 100, 0},       // content that fits stays put
      {3, -100, 0},      // also when pulled down
      {30, 100, -100},   // longer content follows the finger
      {30, 5000, -900},  // and stops at its end: 30 x 40 - 300
      {30, -100, 0},     // and at its start
  };
  // Every behaviour must give the same results: the content follows the finger within its range
  // and stops at its ends.
  for (ScrollBounceBehavior behaviour : behaviours) {
    for (const Case& c : cases) {
      ui::ViewGraph graph(
          scrollBounceBehaviorIfAvailable(ui::ScrollView(ui::VStack(0, {rows(c.rows)})), behaviour)
              .frame(200, 300, ui::Alignment::topLeading()),
          {200, 300}, {});
      graph.update();
      // Dragging from y = 200 to 200 - dragUp moves the finger up by dragUp points.
      ui::TouchDriver(graph).drag({100, 200}, {100, 200 - c.dragUp}, 10);
      graph.updateIfNeeded();
      const std::string what = "behaviour " + std::to_string(static_cast<int>(behaviour)) +
                               ", rows " + std::to_string(c.rows) + ", drag " +
                               std::to_string(c.dragUp);
      EXPECT_DOUBLE_EQ(rowTop(graph), c.firstRowMinY) << what;
      // Running the queue lets any deceleration or bounce-back animation play out; the row must
      // not have moved.
      MainQueue::shared().runUntilIdle();
      EXPECT_DOUBLE_EQ(rowTop(graph), c.firstRowMinY) << what << " (after the gesture settled)";
    }
  }
}

}  // namespace
}  // namespace tz

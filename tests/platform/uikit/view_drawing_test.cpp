/*
 * Draws view hierarchies into a recording canvas and checks which views paint, where they paint
 * and which areas are marked dirty. The fixture builds a white root view holding twelve 80x80
 * MeterView tiles in a 4x3 grid at 90-point spacing, shows it, and drains the pending dirty rects.
 * drawViewHierarchy walks the views and can fill a ViewDrawingReport. takeDirtyRects hands back
 * the changed areas in window coordinates and clears them. Each tile's draws counter shows exactly
 * which views were painted in a pass.
 */
#include "uikit/view_drawing.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "recording_canvas.h"
#include "uikit/label.h"
#include "uikit_fixture.h"

namespace tz::testing {
namespace {

// A view kind the drawing code has never heard of: level bars.
class MeterView : public UIView {
 public:
  using UIView::UIView;
  // Number of bars that draw paints, each 8 points wide at a 10-point spacing.
  int bars = 3;
  // Counts calls to draw, so tests can tell which views a pass painted.
  int draws = 0;

  void draw(Canvas& canvas, const Rect& rect) override {
    (void)rect;
    ++draws;
    for (int i = 0; i < bars; ++i) {
      // Bars are placed in the view's own coordinates, yet the canvas records them in window
      // coordinates, as the expected rects in the first test show.
      canvas.fillRect(Rect(i * 10.0, 0, 8, bounds().height()), Color(0, 0.5, 1));
    }
  }
};

// Edges are compared within 1e-6 rather than exactly, because the rects come out of floating-point
// coordinate conversion.
bool near(const Rect& a, const Rect& b) {
  return std::abs(a.minX() - b.minX()) < 1e-6 && std::abs(a.minY() - b.minY()) < 1e-6 &&
         std::abs(a.width() - b.width()) < 1e-6 && std::abs(a.height() - b.height()) < 1e-6;
}

class ViewDrawingTest : public UIKitTest {
 public:
  void SetUp() override {
    UIKitTest::SetUp();
    tiles.clear();
    root = std::make_shared<UIViewController>();
    root->view()->setBackgroundColor(Color::white());
    for (int i = 0; i < 12; ++i) {
      auto tile =
          std::make_shared<MeterView>(Rect(10 + (i % 4) * 90.0, 100 + (i / 4) * 90.0, 80, 80));
      tile->setBackgroundColor(Color(0.1 * i, 0, 0));
      root->view()->addSubview(tile);
      tiles.push_back(tile);
    }
    window = showInWindow(root);
    // Drains the dirty areas left by building and showing the hierarchy, so each test sees only
    // the changes it makes itself.
    window->takeDirtyRects();
  }

  std::shared_ptr<UIViewController> root;
  std::shared_ptr<UIWindow> window;
  std::vector<std::shared_ptr<MeterView>> tiles;
};

TEST_F(ViewDrawingTest, AViewOfItsOwnKindDrawsThroughTheCanvas) {
  RecordingCanvas canvas(window->bounds());
  drawViewHierarchy(canvas, *window);
  // The fifth tile (second row, first column) drew its three bars in its place.
  std::vector<Rect> bars;
  for (const auto& fill : canvas.fills) {
    // Bars are picked out by their colour and by y 190, the top of the second row.
    if (fill.color == Color(0, 0.5, 1) && fill.bounds.minY() == 190) bars.push_back(fill.bounds);
  }
  ASSERT_EQ(bars.size(), 12u);  // four tiles in the row, three bars each
  // Tile 4 sits at x 10, so its bars start at 10, 20 and 30, and index 2 is its third bar.
  EXPECT_TRUE(near(bars[0], Rect(10, 190, 8, 80)));
  EXPECT_TRUE(near(bars[2], Rect(30, 190, 8, 80)));
  // Hidden views and views without alpha are not drawn.
  tiles[0]->setHidden(true);
  tiles[1]->setAlpha(0);
  const int before0 = tiles[0]->draws;
  const int before1 = tiles[1]->draws;
  RecordingCanvas again(window->bounds());
  drawViewHierarchy(again, *window);
  EXPECT_EQ(tiles[0]->draws, before0);
  EXPECT_EQ(tiles[1]->draws, before1);
  // Tile 2 was drawn once in each pass, so it reaches 2. The hidden and transparent tiles keep
  // their earlier counts.
  EXPECT_EQ(tiles[2]->draws, 2);
}

TEST_F(ViewDrawingTest, ChangesMarkOnlyTheAreasTheyTouch) {
  struct Case {
    const char* what;
    std::function<void(ViewDrawingTest&)> change;
    std::vector<Rect> expected;
  };
  const Case cases[] = {
      {"setNeedsDisplay",
       [](ViewDrawingTest& t) { t.tiles[5]->setNeedsDisplay(); },
       {Rect(100, 190, 80, 80)}},
      {"part of a view",
       [](ViewDrawingTest& t) { t.tiles[5]->setNeedsDisplayInRect(Rect(10, 10, 5, 5)); },
       {Rect(110, 200, 5, 5)}},
      {"background",
       [](ViewDrawingTest& t) { t.tiles[0]->setBackgroundColor(Color::black()); },
       {Rect(10, 100, 80, 80)}},
      {"hidden",
       [](ViewDrawingTest& t) { t.tiles[11]->setHidden(true); },
       {Rect(280, 280, 80, 80)}},
      {"moved: old and new place",
       [](ViewDrawingTest& t) { t.tiles[0]->setFrame(Rect(10, 500, 80, 80)); },
       {Rect(10, 100, 80, 80), Rect(10, 500, 80, 80)}},
      {"removed",
       [](ViewDrawingTest& t) { t.tiles[3]->removeFromSuperview(); },
       {Rect(280, 100, 80, 80)}},
      {"a label's text",
       [](ViewDrawingTest& t) {
         // The label is added and its own dirty area is drained first, so only the text change is
         // measured.
         auto label = std::make_shared<UILabel>(Rect(5, 5, 60, 20));
         t.tiles[6]->addSubview(label);
         t.window->takeDirtyRects();
         // In window coordinates the label lands at tile 6's origin (190, 190) plus its own offset
         // (5, 5).
         label->setText("changed");
       },
       {Rect(195, 195, 60, 20)}},
  };
  for (const Case& c : cases) {
    // Rebuilds the fixture for each case, giving a fresh window and tiles so earlier changes do
    // not carry over.
    SetUp();
    c.change(*this);
    const std::vector<Rect> dirty = window->takeDirtyRects();
    ASSERT_EQ(dirty.size(), c.expected.size()) << c.what;
    for (std::size_t i = 0; i < dirty.size(); ++i) {
      EXPECT_TRUE(near(dirty[i], c.expected[i]))
          << c.what << ": got " << dirty[i].minX() << "," << dirty[i].minY() << " "
          << dirty[i].width() << "x" << dirty[i].height();
    }
    // A second take returns nothing, which shows takeDirtyRects clears what it returned.
    EXPECT_TRUE(window->takeDirtyRects().empty()) << c.what;
  }
}

TEST_F(ViewDrawingTest, ASecondFrameRedrawsOnlyTheDirtyArea) {
  ViewDrawingReport full;
  RecordingCanvas first(window->bounds());
  drawViewHierarchy(first, *window, &full);
  EXPECT_EQ(full.viewsDrawn, 2 + 12);  // window, root view, tiles

  tiles[5]->setNeedsDisplay();
  const std::vector<Rect> dirty = window->takeDirtyRects();
  ASSERT_EQ(dirty.size(), 1u);
  // The second canvas covers only the dirty rect, which is tile 5's 80x80 area at (100, 190).
  RecordingCanvas second(dirty.front());
  ViewDrawingReport report;
  drawViewHierarchy(second, *window, &report);
  // The root view's background behind the tile and the tile itself.
  EXPECT_EQ(report.viewsDrawn, 3);
  EXPECT_EQ(tiles[5]->draws, 2);
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    if (i != 5) {
      EXPECT_EQ(tiles[i]->draws, 1) << "tile " << i;
    }
  }
  for (const auto& fill : second.fills) {
    // Each fill must lie wholly inside the dirty rect, meaning its intersection with that rect
    // equals the fill itself.
    EXPECT_TRUE(dirty.front().intersection(fill.bounds) == fill.bounds)
        << "painted outside the dirty area at " << fill.bounds.minX() << "," << fill.bounds.minY();
  }
}

TEST_F(ViewDrawingTest, ClippedContentOutOfSightIsNotDrawn) {
  auto list = std::make_shared<UIView>(Rect(0, 0, 200, 100));
  list->setClipsToBounds(true);
  std::vector<std::shared_ptr<MeterView>> rows;
  for (int i = 0; i < 50; ++i) {
    auto row = std::make_shared<MeterView>(Rect(0, i * 40.0, 200, 40));
    list->addSubview(row);
    rows.push_back(row);
  }
  // The visible band is y 400 to 500. Rows 9 and 13 only touch it at the edges 400 and 500, and
  // the test expects both to be skipped.
  list->setBounds(Rect(0, 400, 200, 100));  // scrolled to rows 10 to 12
  RecordingCanvas canvas(Rect(0, 0, 200, 100));
  ViewDrawingReport report;
  drawViewHierarchy(canvas, *list, &report);
  int drawn = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    drawn += rows[i]->draws;
    if (rows[i]->draws > 0) {
      EXPECT_TRUE(i >= 10 && i <= 12) << "row " << i;
    }
  }
  EXPECT_EQ(drawn, 3);
  // Four views are drawn: the list itself and its three visible rows.
  EXPECT_EQ(report.viewsDrawn, 4);
}

}  // namespace
}  // namespace tz::testing

/*
 * Tests CropEditModel, the state behind dragging a crop frame over a photo shown in an editor of a
 * given size. A drag is a run of dragChanged calls carrying the start point and the total
 * translation so far, closed by dragEnded. The first change decides whether the drag moves the
 * frame or resizes it from a nearby corner. appear gives the editor its size, and a centring
 * editor places its frame there on the first call. Frames stay inside the editor and no smaller
 * than 70 x 70 where it allows.
 */
#include "scan/crop/crop_edit_model.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tz {
namespace {

constexpr Size kEditor{390, 844};
constexpr Rect kFrame{100, 300, 200, 150};  // corners (100, 300) and (300, 450)

// A non-centring editor with zero offset, sized once so drags are bounded by it.
CropEditModel editorWith(Rect frame, Size size = kEditor) {
  CropEditModel editor(frame, false, {});
  editor.appear(size);
  return editor;
}

// One drag: a change per translation, then the end.
Rect drag(CropEditModel& editor, Point start, const std::vector<Point>& translations) {
  // The frame is read before dragEnded, so the result is that of the last change.
  for (const Point& translation : translations) editor.dragChanged(start, translation);
  const Rect frame = editor.frame();
  editor.dragEnded();
  return frame;
}

TEST(CropEditModelTest, CornerDragsResizeWithTheOppositeCornerFixed) {
  struct Case {
    std::string name;
    Point start;
    Point translation;
    Rect expected;
  };
  // The opposite corner stays fixed: top-left moved by (-20, -30) gives origin (80, 270) and size
  // 220 x 180. Pulling top-left by (500, 500) stops at 70 x 70, leaving origin (300 - 70, 450 -
  // 70) = (230, 380). Pulling bottom-left by -200 would reach x = -100, so it is cut at 0 with
  // width 300.
  const std::vector<Case> cases = {
      {"top-left grows", {100, 300}, {-20, -30}, {80, 270, 220, 180}},
      {"top-right grows", {300, 300}, {20, -30}, {100, 270, 220, 180}},
      {"bottom-right grows", {300, 450}, {20, 30}, {100, 300, 220, 180}},
      {"bottom-left grows", {100, 450}, {-20, 30}, {80, 300, 220, 180}},
      {"just outside the top-left corner", {95, 295}, {-10, -10}, {90, 290, 210, 160}},
      {"bottom-right past the top-left stops at 70 x 70",
       {300, 450},
       {-500, -500},
       {100, 300, 70, 70}},
      {"top-left past the bottom-right stops at 70 x 70",
       {100, 300},
       {500, 500},
       {230, 380, 70, 70}},
      {"top-right shrinks, bottom-left fixed", {300, 300}, {-50, 40}, {100, 340, 150, 110}},
      {"bottom-left resized past the left edge is cut there",
       {100, 450},
       {-200, 0},
       {0, 300, 300, 150}},
      {"top-left resized past the top edge is cut there",
       {100, 300},
       {0, -400},
       {100, 0, 200, 450}},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    CropEditModel editor = editorWith(kFrame);
    EXPECT_EQ(drag(editor, testCase.start, {testCase.translation}), testCase.expected);
  }
}

// Ties go to the earlier corner: top-left over top-right, and top-right over bottom-right.
TEST(CropEditModelTest, TheEarlierCornerWinsOnASmallFrame) {
  CropEditModel editor = editorWith({100, 100, 40, 40});
  editor.dragChanged({120, 100}, {0, 0});  // 20 from top-left and top-right
  EXPECT_EQ(editor.draggedVertex(), RectVertex::topLeft);
  CropEditModel other = editorWith({100, 100, 40, 40});
  other.dragChanged({140, 120}, {0, 0});  // 20 from top-right and bottom-right
  EXPECT_EQ(other.draggedVertex(), RectVertex::topRight);
}

// Centring 250 x 200 in a 60-wide editor cuts the width to 60 and puts y at (400 - 200) / 2 = 100.
// Dragging the bottom-right corner then adds 10 to the height even though the width stays below
// 70.
TEST(CropEditModelTest, ResizeOnAPhotoShownNarrowerThanTheMinimumIsCutToThePhoto) {
  CropEditModel editor({0, 0, 250, 200}, true, {});
  editor.appear({60, 400});
  EXPECT_EQ(editor.frame(), (Rect{0, 100, 60, 200}));
  EXPECT_EQ(drag(editor, {60, 300}, {{0, 10}}), (Rect{0, 100, 60, 210}));
}

TEST(CropEditModelTest, MovesKeepTheSizeAndStopAtThePhotosEdges) {
  struct Case {
    std::string name;
    Point start;
    std::vector<Point> translations;
    Rect expected;
  };
  // The origin is held to between 0 and the editor size minus the frame size, so at most (390 -
  // 200, 844 - 150) = (190, 694). The second change (20, 0) is the total from the start, giving
  // 100 + 20 = 120, not 0 + 20. (200, 460) lies 10 below the bottom edge and far from every
  // corner, so it neither moves nor resizes.
  const std::vector<Case> cases = {
      {"inside", {150, 350}, {{30, 40}}, {130, 340, 200, 150}},
      {"past the left edge", {150, 350}, {{-500, 0}}, {0, 300, 200, 150}},
      {"past the bottom-right", {150, 350}, {{1000, 1000}}, {190, 694, 200, 150}},
      {"past the top", {150, 350}, {{10, -400}}, {110, 0, 200, 150}},
      {"from the total translation, not step by step",
       {150, 350},
       {{-500, 0}, {20, 0}},
       {120, 300, 200, 150}},
      {"outside the frame and far from the corners: nothing",
       {20, 20},
       {{50, 50}, {200, 300}},
       kFrame},
      {"just outside an edge, far from the corners: nothing", {200, 460}, {{0, -40}}, kFrame},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    CropEditModel editor = editorWith(kFrame);
    EXPECT_EQ(drag(editor, testCase.start, testCase.translations), testCase.expected);
  }
}

TEST(CropEditModelTest, TheKindOfDragIsDecidedAtItsFirstChange) {
  CropEditModel editor = editorWith(kFrame);
  const Point start{130, 330};  // inside, 42 from the top-left corner: a move
  editor.dragChanged(start, {30, 30});
  EXPECT_TRUE(editor.dragging());
  EXPECT_EQ(editor.draggedVertex(), std::nullopt);
  EXPECT_EQ(editor.undraggedFrame(), kFrame);
  EXPECT_EQ(editor.frame(), (Rect{130, 330, 200, 150}));
  // The moved frame's corner now lies on the start, yet the drag stays a move.
  editor.dragChanged(start, {31, 31});
  EXPECT_EQ(editor.frame(), (Rect{131, 331, 200, 150}));
  editor.dragEnded();
  EXPECT_FALSE(editor.dragging());
  EXPECT_EQ(editor.draggedVertex(), std::nullopt);

  // The next drag from the same point is decided anew: a resize.
  editor.dragChanged(start, {-11, -11});
  EXPECT_EQ(editor.draggedVertex(), RectVertex::topLeft);
  // Resizing the moved frame (131, 331, 200, 150) from top-left by (-11, -11) gives origin (120,
  // 320) and size 211 x 161.
  EXPECT_EQ(editor.frame(), (Rect{120, 320, 211, 161}));
}

// A centring editor puts its frame at the centre plus the offset: x = (390 - 250) / 2 = 70 and y =
// (844 - 200) / 2 - 75 = 247. An editor only 97.5 high cuts the height to 97.5 at y 0. A
// non-centring editor keeps the frame it was given.
TEST(CropEditModelTest, ACentringEditorPlacesItsFrameOnceOnFirstAppearance) {
  struct Case {
    std::string name;
    Size size;
    Point offset;
    Rect expected;
  };
  const std::vector<Case> cases = {
      {"captured photo, 75 above the centre", {390, 844}, {0, -75}, {70, 247, 250, 200}},
      {"imported landscape photo", {390, 260}, {0, 0}, {70, 30, 250, 200}},
      {"photo shown less than 200 high: cut to it", {390, 97.5}, {0, 0}, {70, 0, 250, 97.5}},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    CropEditModel editor({0, 0, 250, 200}, true, testCase.offset);
    editor.appear(testCase.size);
    EXPECT_EQ(editor.frame(), testCase.expected);
    editor.appear({100, 100});
    EXPECT_EQ(editor.frame(), testCase.expected) << "centred only the first time";
  }
  CropEditModel fixed({5, 6, 250, 200}, false, {0, -75});
  fixed.appear({390, 844});
  EXPECT_EQ(fixed.frame(), (Rect{5, 6, 250, 200}));
}

}  // namespace
}  // namespace tz

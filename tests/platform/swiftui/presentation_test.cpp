/*
 * Tests how sheets and full-screen covers are presented, sized, dragged and refused. `SheetScreen`
 * keeps a flag in state that its "open" button sets. The flag drives `.sheet`, whose dismiss
 * handler appends "dismissed" to a shared log. `open` taps that button and advances the main queue
 * one step so the presentation appears. `layers()` then holds the screen at index 0 and the
 * presented layer at index 1. Heights follow from the 787-point large detent: medium is 393.5, a
 * quarter fraction is 196.75, and a fixed height of 300 puts the top at 844 - 300 = 544.
 */
#include <memory>
#include <string>
#include <vector>

#include "foundation/diagnostics.h"
#include "swiftui/inspection.h"
#include "test_support.h"

namespace tz::ui {
namespace {

using testing::require;

// A screen with one sheet whose detents come from the test, so every case reuses the same button
// and dismissal log.
struct SheetScreen {
  std::vector<PresentationDetent> detents;
  std::shared_ptr<std::vector<std::string>> log;
  View body(Context& context) const {
    auto shown = context.state(false);
    auto sink = log;
    // The detents are copied so the content closure captures its own list by value rather than
    // referring to this screen.
    auto wanted = detents;
    return Button("Open", [shown] { shown.set(true); })
        .accessibilityIdentifier("open")
        .sheet(
            shown.binding(),
            [wanted] {
              return VStack({Text("Sheet"), Spacer()}).presentationDetents(wanted);
            },
            [sink] { sink->push_back("dismissed"); });
  }
};

class PresentationTest : public testing::UiTest {
 protected:
  std::shared_ptr<std::vector<std::string>> log_ = std::make_shared<std::vector<std::string>>();

  // Opens the sheet and lets it come up.
  static void open(ViewGraph& graph) {
    TouchDriver(graph).tap(require(findIdentifier(graph, "open"), "open"));
    MainQueue::shared().advance(1);
  }
  // Layer 1 is the presented sheet or cover, so its frame's top edge is where the sheet currently
  // rests.
  static double sheetTop(const ViewGraph& graph) { return graph.layers().at(1)->frame.minY(); }
};

// The largest sheet leaves 10 points below the top safe area: 844 - 57 = 787 high.
TEST_F(PresentationTest, ASheetRestsAtItsSmallestDetent) {
  struct Case {
    std::vector<PresentationDetent> detents;
    double top;
    bool grabber;
  };
  // A height of 2000 is larger than the 787-point large detent, and the sheet still rests at 57.
  // The grabber appears exactly in the cases with two detents.
  const std::vector<Case> cases{
      {{PresentationDetent::large()}, 57, false},
      {{PresentationDetent::large(), PresentationDetent::medium()}, 844 - 393.5, true},
      {{PresentationDetent::height(300), PresentationDetent::large()}, 544, true},
      {{PresentationDetent::fraction(0.25)}, 844 - 196.75, false},
      {{PresentationDetent::height(2000)}, 57, false},
  };
  for (const Case& c : cases) {
    ViewGraph graph(SheetScreen{c.detents, log_});
    open(graph);
    ASSERT_EQ(graph.layers().size(), 2u);
    EXPECT_DOUBLE_EQ(sheetTop(graph), c.top);
    EXPECT_EQ(findIdentifier(graph, "grabber") != nullptr, c.grabber);
    // The content's top must match the sheet's top, which shows the content moves with the sheet
    // rather than staying at a fixed offset.
    EXPECT_DOUBLE_EQ(require(findText(graph, "Sheet"), "text").frame.minY(), c.top)
        << "the content starts at the sheet's top";
  }
}

// The sheet spans from its top to the bottom safe area (810); a cover fills
// the safe area (47 to 810).
TEST_F(PresentationTest, ContentSmallerThanASheetOrCoverSitsInItsMiddle) {
  struct Case {
    const char* name;
    bool cover;
    std::vector<PresentationDetent> detents;
    double top;
    bool grabber = false;
  };
  const std::vector<Case> cases{
      {"large sheet", false, {PresentationDetent::large()}, 57},
      {"medium sheet with a grabber",
       false,
       {PresentationDetent::medium(), PresentationDetent::large()},
       844 - 393.5,
       true},
      {"cover", true, {}, 47},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto detents = c.detents;
    const auto content = [detents] {
      const View small = Text("Small").accessibilityIdentifier("small");
      // With no detents the content is left unmodified, which is the cover case.
      return detents.empty() ? small : small.presentationDetents(detents);
    };
    const View screen = c.cover
                            ? Text("under").fullScreenCover(Binding<bool>::constant(true), content)
                            : Text("under").sheet(Binding<bool>::constant(true), content);
    ViewGraph graph(screen);
    MainQueue::shared().advance(1);
    ASSERT_EQ(graph.layers().size(), 2u);
    const Rect small = require(findIdentifier(graph, "small"), "small").frame;
    EXPECT_DOUBLE_EQ(small.midX(), 195);
    // For the medium sheet the middle is (450.5 + 810) / 2 = 630.25; for the cover it is (47 +
    // 810) / 2 = 428.5.
    EXPECT_DOUBLE_EQ(small.midY(), (c.top + 810) / 2);
    if (c.grabber) {
      // 177 = 195 - 36 / 2, so the grabber is centred on the 390-wide screen.
      EXPECT_EQ(require(findIdentifier(graph, "grabber"), "grabber").frame,
                Rect(177, c.top, 36, 10))
          << "the grabber stays at the top";
    }
  }
}

TEST_F(PresentationTest, DraggingMovesASheetBetweenDetentsAndDownToDismissIt) {
  ViewGraph graph(SheetScreen{{PresentationDetent::medium(), PresentationDetent::large()}, log_});
  open(graph);
  const double medium = 844 - 393.5;
  EXPECT_DOUBLE_EQ(sheetTop(graph), medium);
  const Rect grabber = require(findIdentifier(graph, "grabber"), "grabber").frame;
  EXPECT_EQ(grabber, Rect(177, medium, 36, 10)) << "5 high, 5 below the top";

  // The sheet follows the finger while it moves.
  graph.touchBegan({195, medium + 100});
  graph.touchMoved({195, medium + 50});
  // The finger has gone 200 points up from where it began, so the top moves from 450.5 to 250.5.
  graph.touchMoved({195, medium - 100});
  drain();
  EXPECT_DOUBLE_EQ(sheetTop(graph), medium - 200);
  // Let go nearer the large detent than the medium one: it rests there.
  graph.touchMoved({195, 200});
  // The finger ends 350.5 points above its start, which puts the top at 100. That is 43 from large
  // (57) and 350.5 from medium, so the sheet settles at large.
  graph.touchEnded({195, 200});
  drain();
  EXPECT_DOUBLE_EQ(sheetTop(graph), 57);
  EXPECT_TRUE(log_->empty());

  // A short pull down comes back to the nearest detent: large again.
  TouchDriver driver(graph);
  // A 100-point pull puts the top at 157, still nearer 57 than 450.5, so the sheet returns to
  // large.
  driver.drag({195, 300}, {195, 400});
  EXPECT_DOUBLE_EQ(sheetTop(graph), 57);
  // Down to medium, then well below it: dismissed.
  driver.drag({195, 100}, {195, 500});
  EXPECT_DOUBLE_EQ(sheetTop(graph), medium);
  // Starting 20 below the medium top and ending at 800 drags the sheet far below its smallest
  // detent, which dismisses it and runs the handler.
  driver.drag({195, medium + 20}, {195, 800});
  EXPECT_EQ(*log_, std::vector<std::string>{"dismissed"});
  // The dismissal is logged at once, but the layer only goes away after the main queue advances.
  MainQueue::shared().advance(1);
  EXPECT_EQ(graph.layers().size(), 1u);
  // Opening again starts at the smallest detent.
  open(graph);
  EXPECT_DOUBLE_EQ(sheetTop(graph), medium);
}

// A sheet's drag outlives its graph only in a handler someone kept: letting
// it go far down then leaves the binding of the sheet (kept by a model that
// outlives the screen) alone.
TEST_F(PresentationTest, ASheetLetGoAfterItsGraphIsGoneIsNotDismissed) {
  auto presented = std::make_shared<bool>(true);
  const Binding<bool> binding([presented] { return *presented; },
                              [presented](bool value) { *presented = value; });
  // The drag gesture is copied out of the sheet's layer inside the block below, so it still exists
  // after the graph has been destroyed.
  GestureHandler drag;
  {
    ViewGraph graph(Text("under").sheet(binding, [] { return Text("Sheet"); }));
    MainQueue::shared().advance(1);
    ASSERT_EQ(graph.layers().size(), 2u);
    for (const GestureHandler& gesture : graph.layers().at(1)->interaction().gestures) {
      if (gesture.kind == GestureHandler::Kind::drag) drag = gesture;
    }
  }
  ASSERT_TRUE(drag.dragChanged && drag.dragEnded);
  const DragValue farDown{{195, 100}, {195, 800}, {0, 700}};
  // The drag runs 700 points downward from y 100 to y 800, far enough to dismiss a live sheet.
  // After the graph is gone it must leave the shared flag true.
  drag.dragChanged(farDown);
  drag.dragEnded(farDown);
  drain();
  EXPECT_TRUE(*presented);
}

TEST_F(PresentationTest, ASecondSheetFromTheSameScreenIsRefused) {
  struct Screen {
    View body(Context& context) const {
      auto first = context.state(false);
      auto second = context.state(false);
      return VStack({Button("both",
                            [first, second] {
                              first.set(true);
                              second.set(true);
                            })
                         .accessibilityIdentifier("both"),
                     Text(*second ? "second on" : "second off")})
          .sheet(first.binding(),
                 [second] {
                   return VStack({Text("first sheet"), Button("ask", [second] {
                                                         second.set(true);
                                                       }).accessibilityIdentifier("ask")});
                 })
          .sheet(second.binding(), [] { return Text("second sheet"); });
    }
  };
  ViewGraph graph(Screen{});
  // Earlier misuse reports are cleared so that only the refusal caused by the tap below is
  // counted.
  clearRecordedMisuse();
  TouchDriver(graph).tap(require(findIdentifier(graph, "both"), "both"));
  MainQueue::shared().advance(1);
  ASSERT_EQ(graph.layers().size(), 2u);
  EXPECT_NE(findText(graph, "first sheet"), nullptr);
  EXPECT_EQ(findText(graph, "second sheet"), nullptr);
  // Refusing the second sheet sets its binding back to false, so the body's text reads "second
  // off" again.
  EXPECT_NE(findText(graph, "second off"), nullptr) << "the refused sheet's binding is reset";
  const MisuseReport refusal{"tz::ui", "a sheet is already presented; the new one is refused"};
  EXPECT_EQ(recordedMisuse(), std::vector<MisuseReport>{refusal});

  // Asking for the other one while the first is up is refused too.
  const std::uint64_t first = graph.layers()[1]->identity;
  TouchDriver(graph).tap(require(findIdentifier(graph, "ask"), "ask"));
  MainQueue::shared().advance(1);
  ASSERT_EQ(graph.layers().size(), 2u);
  EXPECT_EQ(graph.layers()[1]->identity, first);
  EXPECT_NE(findText(graph, "first sheet"), nullptr);
  EXPECT_NE(findText(graph, "second off"), nullptr);
  EXPECT_EQ(recordedMisuse(), std::vector<MisuseReport>(2, refusal));
  // Clearing again keeps these two reports from showing up in later tests.
  clearRecordedMisuse();
}

TEST_F(PresentationTest, AFullScreenCoverFillsTheScreenAndIsNotDragged) {
  struct Screen {
    View body(Context& context) const {
      auto shown = context.state(true);
      return Text("under").fullScreenCover(shown.binding(), [] {
        return Text("cover").frame(FlexibleFrame{.maxWidth = infinity, .maxHeight = infinity});
      });
    }
  };
  ViewGraph graph(Screen{});
  MainQueue::shared().advance(1);
  ASSERT_EQ(graph.layers().size(), 2u);
  // The cover's layer occupies the safe area from y 47 to 810.
  EXPECT_EQ(graph.layers()[1]->frame, Rect(0, 47, 390, 763));
  const Node& background = *graph.layers()[1]->children.front();
  // The cover's first child, its background, spans the whole 390 x 844 screen, reaching outside
  // the safe area.
  EXPECT_EQ(background.frame, Rect(0, 0, 390, 844));
  // A long downward drag neither dismisses nor moves the cover, unlike the sheet drags above.
  TouchDriver(graph).drag({195, 200}, {195, 700});
  EXPECT_EQ(graph.layers().size(), 2u);
  EXPECT_EQ(graph.layers()[1]->frame, Rect(0, 47, 390, 763));
}

}  // namespace
}  // namespace tz::ui

/*
 * Checks how a ViewGraph turns touches into actions: buttons and their pressed look, taps, double
 * taps, long presses, drags, focus, text selection, scrolling, and hit testing along shape
 * outlines. Touches arrive either directly through touchBegan, touchMoved and touchEnded, with
 * drain() processing the queued work, or through a TouchDriver that performs a whole tap, drag or
 * long press. Time-based rules are crossed by advancing MainQueue's clock. Handlers append to
 * shared logs or counters, and the tests compare the order and number of entries.
 */
#include <memory>
#include <string>
#include <vector>

#include "swiftui/button_style.h"
#include "swiftui/inspection.h"
#include "test_support.h"
#include "uikit/pasteboard.h"

namespace tz::ui {
namespace {

using testing::require;

// Records what the press looked like each time the body was made.
class RecordingStyle : public ButtonStyle {
 public:
  // A ButtonStyle that appends isPressed to a shared vector each time its body is made. The last
  // element shows the press state of the latest build.
  explicit RecordingStyle(std::shared_ptr<std::vector<bool>> pressed)
      : pressed_(std::move(pressed)) {}
  View makeBody(const ButtonStyleConfiguration& configuration) const override {
    pressed_->push_back(configuration.isPressed);
    // A pressed label is scaled to 0.9, which the test then finds as a scaleEffect node.
    return configuration.label.scaleEffect(configuration.isPressed ? 0.9 : 1);
  }

 private:
  std::shared_ptr<std::vector<bool>> pressed_;
};

class GestureTest : public testing::UiTest {};

TEST_F(GestureTest, ButtonsActOnReleaseInsideAndShowThePress) {
  auto log = std::make_shared<std::vector<std::string>>();
  auto pressed = std::make_shared<std::vector<bool>>();
  // Four targets: a styled button, a disabled button, text under an overlay that ignores hit
  // testing, and hidden text. Only "go" and "under" may reach the log.
  View screen = VStack(
      0, {Button("go", [log] { log->push_back("go"); })
              .accessibilityIdentifier("go")
              .buttonStyle(std::make_shared<RecordingStyle>(pressed)),
          Button("off", [log] { log->push_back("off"); }).accessibilityIdentifier("off").disabled(),
          Text("under")
              .onTapGesture([log] { log->push_back("under"); })
              .overlay(View(Color::white()).allowsHitTesting(false)),
          Text("hidden").onTapGesture([log] { log->push_back("hidden"); }).hidden()});
  ViewGraph graph(screen, {200, 200}, {});
  const Rect go = require(findIdentifier(graph, "go"), "go").frame;

  graph.touchBegan(go.center());
  drain();
  // touchBegan followed by drain rebuilds the style with isPressed true, before any release.
  EXPECT_EQ(pressed->back(), true);
  EXPECT_EQ(require(findType(graph, "scaleEffect"), "scale").effects.scale, (Size{0.9, 0.9}));
  graph.touchEnded(go.center());
  drain();
  EXPECT_EQ(pressed->back(), false);
  EXPECT_EQ(*log, std::vector<std::string>{"go"});

  // Released outside: no action.
  graph.touchBegan(go.center());
  // The touch moves and ends 40 points below the button's bottom edge, so the release is outside.
  // The press ends and no action runs.
  graph.touchMoved({go.center().x, go.maxY() + 40});
  graph.touchEnded({go.center().x, go.maxY() + 40});
  drain();
  EXPECT_EQ(log->size(), 1u);
  EXPECT_EQ(pressed->back(), false);

  TouchDriver driver(graph);
  driver.tap(require(findIdentifier(graph, "off"), "disabled"));
  // The white overlay has allowsHitTesting(false), so the tap passes through to the text under it.
  driver.tap(require(findText(graph, "under"), "under"));
  // Hidden text takes no tap, so "hidden" never appears in the log.
  driver.tap(require(findText(graph, "hidden"), "hidden"));
  EXPECT_EQ(*log, (std::vector<std::string>{"go", "under"}));
}

TEST_F(GestureTest, ContentShapeMakesEmptyAreasTappable) {
  auto taps = std::make_shared<int>(0);
  // The two rows are alike except for contentShape. The bare row adds 1 and the shaped row adds
  // 10, so the total shows which handler fired. Tapping the spacer area hits only the shaped row.
  ViewGraph graph(VStack(0, {HStack({Text("a"), Spacer(), Text("b")})
                                 .accessibilityIdentifier("bare")
                                 .onTapGesture([taps] { ++*taps; }),
                             HStack({Text("a"), Spacer(), Text("b")})
                                 .contentShape(Rectangle())
                                 .accessibilityIdentifier("shaped")
                                 .onTapGesture([taps] { *taps += 10; })}),
                  {200, 100}, {});
  TouchDriver driver(graph);
  driver.tap(require(findIdentifier(graph, "bare"), "bare"));
  EXPECT_EQ(*taps, 0) << "the middle of a row is a spacer: nothing there";
  driver.tap(require(findIdentifier(graph, "shaped"), "shaped"));
  EXPECT_EQ(*taps, 10);
}

TEST_F(GestureTest, LongPressReportsPressingAndFiresAfterItsDuration) {
  auto log = std::make_shared<std::vector<std::string>>();
  // Duration 1.0 second and maximum distance 10 points. The second closure logs each change of the
  // pressing state.
  ViewGraph graph(Text("hold")
                      .onLongPressGesture(
                          1.0, 10, [log] { log->push_back("long"); },
                          [log](bool pressing) { log->push_back(pressing ? "down" : "up"); })
                      .accessibilityIdentifier("hold"),
                  {200, 100}, {});
  TouchDriver driver(graph);
  const Node& hold = require(findIdentifier(graph, "hold"), "hold");
  // Holding for 0.5 s is under the 1.0 s duration, so pressing is reported down and up but "long"
  // never fires.
  driver.longPress(hold, 0.5);
  EXPECT_EQ(*log, (std::vector<std::string>{"down", "up"})) << "released too early";
  log->clear();
  driver.longPress(require(findIdentifier(graph, "hold"), "hold"), 1.2);
  EXPECT_EQ(*log, (std::vector<std::string>{"down", "up", "long"}));
  log->clear();
  // Moving further than the allowed distance cancels it.
  const Point start = require(findIdentifier(graph, "hold"), "hold").frame.center();
  graph.touchBegan(start);
  // A move of 11 points exceeds the 10-point limit. Even after 2 more seconds, only down and up
  // are logged.
  graph.touchMoved(start.offsetBy(11, 0));
  MainQueue::shared().advance(2);
  graph.touchEnded(start.offsetBy(11, 0));
  EXPECT_EQ(*log, (std::vector<std::string>{"down", "up"}));
}

// A button with a long press and two taps attached: the button, the long
// press and the first tap all take the touch; the second tap, of a kind
// already there, does not.
TEST_F(GestureTest, HandlersOfDifferentKindsOnOneElementAllTakeTheTouch) {
  auto log = std::make_shared<std::vector<std::string>>();
  const auto make = [log](double holdFor) {
    // Each graph holds one 100 by 100 button carrying a long press, a tap and a second tap.
    // holdFor sets the long press duration, and its maximum distance is 10.
    return Button(View(Color::white()).frame(100, 100), [log] { log->push_back("button"); })
        .onLongPressGesture(
            holdFor, 10, [log] { log->push_back("long"); },
            [log](bool pressing) { log->push_back(pressing ? "pressing" : "released"); })
        .onTapGesture([log] { log->push_back("tap"); })
        .onTapGesture([log] { log->push_back("second tap"); });
  };
  struct Case {
    std::string name;
    double holdFor;
    Size move;
    std::vector<std::string> expected;
  };
  // With duration 0, the long press completes as soon as the touch begins, before the button and
  // tap act on release. In the second case, a 20-point move exceeds the 10-point distance and
  // cancels the long press. The button and first tap still act at the release point.
  const Case cases[] = {
      {"a long press of no duration ends before the tap",
       0,
       {0, 0},
       {"pressing", "released", "long", "button", "tap"}},
      {"moving beyond the long press's distance ends only the long press",
       5,
       {20, 0},
       {"pressing", "released", "button", "tap"}},
  };
  for (const Case& c : cases) {
    log->clear();
    ViewGraph graph(make(c.holdFor), {200, 200}, {});
    const Point start{100, 100};
    const Point end = start.offsetBy(c.move.width, c.move.height);
    graph.touchBegan(start);
    drain();
    // touchMoved is sent only when the case moves, so the zero-move case is just a begin and an
    // end.
    if (!(end == start)) graph.touchMoved(end);
    graph.touchEnded(end);
    drain();
    EXPECT_EQ(*log, c.expected) << c.name;
  }
}

TEST_F(GestureTest, PressSurvivesMovementEndsAfterItsDurationAndActsOnATap) {
  auto log = std::make_shared<std::vector<std::string>>();
  // A raw press handler built field by field: 1 second duration, 10 points distance, an action for
  // a tap, and a pressing callback.
  GestureHandler press;
  press.kind = GestureHandler::Kind::press;
  press.minimumDuration = 1;
  press.maximumDistance = 10;
  press.action = [log] { log->push_back("tap"); };
  press.pressingChanged = [log](bool pressing) { log->push_back(pressing ? "down" : "up"); };
  ViewGraph graph(
      View(Color::white()).frame(100, 100).gestureHandlers({press}).accessibilityIdentifier("p"),
      {200, 200}, {});
  const Point start = require(findIdentifier(graph, "p"), "press").frame.center();
  struct Case {
    std::string name;
    Point release;
    double held;
    std::vector<std::string> expected;
  };
  // (6, 6) lies about 8.5 points from the start, inside the 10-point slop, so it still taps. 300
  // points away ends with no tap. Holding for 1.5 s passes the 1 s duration, so the press ends
  // without acting.
  const Case cases[] = {
      {"tap", start, 0.2, {"down", "up", "tap"}},
      {"within the slop", start.offsetBy(6, 6), 0.2, {"down", "up", "tap"}},
      {"slid far away", start.offsetBy(300, 0), 0.2, {"down", "up"}},
      {"held past the duration", start, 1.5, {"down", "up"}},
  };
  for (const Case& c : cases) {
    log->clear();
    graph.touchBegan(start);
    graph.touchMoved(c.release);
    MainQueue::shared().advance(c.held);
    // Before the duration runs out, the last entry is still "down" even after moving, including
    // 300 points away. Movement alone does not end the press.
    if (c.held < 1) {
      EXPECT_EQ(log->back(), "down") << c.name << ": still pressed while moving";
    }
    graph.touchEnded(c.release);
    drain();
    EXPECT_EQ(*log, c.expected) << c.name;
  }
}

TEST_F(GestureTest, DragsReportTranslationAndTakeOverFromPresses) {
  auto log = std::make_shared<std::vector<std::string>>();
  ViewGraph graph(
      View(Color::white())
          .frame(100, 100)
          .onTapGesture([log] { log->push_back("tap"); })
          .gesture(DragGesture{}
                       .onChanged([log](const DragValue& v) {
                         log->push_back("changed " +
                                        std::to_string(static_cast<int>(v.translation.width)));
                       })
                       .onEnded([log](const DragValue& v) {
                         log->push_back("ended " +
                                        std::to_string(static_cast<int>(v.translation.width)));
                       })),
      {200, 200}, {});
  TouchDriver driver(graph);
  // A drag from x 60 to x 90 in 3 steps reports translations of 10, 20 and 30, then ends at 30.
  driver.drag({60, 100}, {90, 100}, 3);
  EXPECT_EQ(*log, (std::vector<std::string>{"changed 10", "changed 20", "changed 30", "ended 30"}));
  log->clear();
  // A move of 5 points in one step stays under the drag's distance, so the tap handler takes the
  // touch instead.
  driver.drag({60, 100}, {65, 100}, 1);
  EXPECT_EQ(*log, std::vector<std::string>{"tap"}) << "below the drag's distance it is a tap";
}

TEST_F(GestureTest, DoubleTapNeedsTwoQuickTaps) {
  auto taps = std::make_shared<int>(0);
  // The first argument is the tap count. The action runs only after two taps close enough in time.
  ViewGraph graph(Text("twice").onTapGesture(2, [taps] { ++*taps; }), {200, 100}, {});
  TouchDriver driver(graph);
  const Point p = require(findText(graph, "twice"), "text").frame.center();
  driver.tap(p);
  EXPECT_EQ(*taps, 0);
  // Two taps 0.2 s apart count as a double tap.
  MainQueue::shared().advance(0.2);
  driver.tap(p);
  EXPECT_EQ(*taps, 1);
  // This third tap starts a new sequence. 0.5 s before the fourth is too slow, so the count stays
  // at 1.
  driver.tap(p);
  MainQueue::shared().advance(0.5);
  driver.tap(p);
  EXPECT_EQ(*taps, 1) << "too slow";
}

TEST_F(GestureTest, TextFieldsTakeFocusOnTapAndFollowAFocusBinding) {
  struct Screen {
    View body(Context& context) const {
      // Two state slots: the typed text and a focus flag. The binding ties the field's focus to
      // the flag, so "done" clearing it removes focus and the status text follows.
      auto text = context.state(std::string());
      auto focused = context.state(false);
      return VStack({TextField("Type your message...", text.binding())
                         .focused(focused.binding())
                         .accessibilityIdentifier("field"),
                     Text(*focused ? "focused" : "idle"),
                     Button("done", [focused] { focused.set(false); })});
    }
  };
  ViewGraph graph(Screen{}, {300, 200}, {});
  const Node& field = require(findIdentifier(graph, "field"), "field");
  EXPECT_EQ(contentOf<TextInputContent>(field).placeholder, "Type your message...");
  EXPECT_EQ(field.frame.height(), 17);
  EXPECT_FALSE(contentOf<TextInputContent>(field).isFocused);
  TouchDriver driver(graph);
  driver.tap(field);
  EXPECT_TRUE(
      contentOf<TextInputContent>(require(findIdentifier(graph, "field"), "field")).isFocused);
  EXPECT_NE(findText(graph, "focused"), nullptr);
  // The tap goes to the Button ancestor of the "done" text.
  driver.tap(*ancestorOfType(require(findText(graph, "done"), "done"), "Button"));
  EXPECT_FALSE(
      contentOf<TextInputContent>(require(findIdentifier(graph, "field"), "field")).isFocused);
}

// Selectable text in a scroll view: a touch that starts on it selects along
// its way, down over several lines too; one that starts beside it scrolls;
// held past the scroll view's edge, the list scrolls and the selection
// follows what comes in under the touch.
TEST_F(GestureTest, ADragOnSelectableTextSelectsItsLinesAndOneBesideItScrolls) {
  std::string paragraph;
  // 120 sentences make the text far taller than the 400-point view, so the scroll view has room to
  // move.
  for (int i = 0; i < 120; ++i) paragraph += "Sentence " + std::to_string(i) + " of the answer. ";
  ViewGraph graph(
      ScrollView(
          VStack(0, {Text(paragraph).textSelection(true).accessibilityIdentifier("answer").padding(
                        EdgeInsets{0, 40, 0, 40})})),
      {300, 400}, {});
  drain();
  const auto answer = [&]() -> const TextContent& {
    return contentOf<TextContent>(require(findIdentifier(graph, "answer"), "answer"));
  };
  // Returns a point one point right of the caret at offset, vertically centred on its line. It is
  // converted to graph coordinates through textOrigin.
  const auto at = [&](std::size_t offset) {
    const Rect caret = answer().textLayout->caretRect(offset);
    return Point{answer().textOrigin.x + caret.minX() + 1, answer().textOrigin.y + caret.midY()};
  };
  // Clears the pasteboard, sends control-C, and returns what was copied. It returns an empty
  // string when nothing is.
  const auto copied = [&] {
    UIPasteboard::general().setString("");
    graph.keyPressed(KeyEvent{KeyCode::character, "c", KeyModifiers::control()});
    return UIPasteboard::general().string().value_or("");
  };
  const std::size_t from = paragraph.find("Sentence 2 ");
  const std::size_t to = paragraph.find("Sentence 14 ");
  // Guards the premise: the start and end of the drag are more than 60 points apart, so the
  // selection crosses several lines.
  ASSERT_GT(at(to).y - at(from).y, 60) << "several lines apart";
  const double top = answer().textOrigin.y;
  TouchDriver(graph).drag(at(from), at(to), 8);
  // The selection runs from the start of "Sentence 2 " up to, but not including, "Sentence 14 ".
  EXPECT_EQ(copied(), paragraph.substr(from, to - from));
  EXPECT_EQ(answer().textOrigin.y, top) << "the list stayed where it was";

  // Beside the text the touch scrolls the list.
  TouchDriver(graph).drag({20, 300}, {20, 200}, 8);
  // x = 20 lies in the 40-point left padding, beside the text. That drag scrolls, and moving 100
  // points up shifts the text origin by exactly 100.
  EXPECT_EQ(answer().textOrigin.y, top - 100);

  // Held below the list, the selection grows as the list scrolls.
  // A sentence in the upper half of the list.
  const std::size_t start =
      paragraph.rfind("Sentence ", answer().textLayout->offsetAt({0, 150 - answer().textOrigin.y}));
  // y = 420 is 20 points below the bottom of the 400-point view.
  const Point below{150, 420};
  // The text offset under that point is taken before any further scrolling. The selection must end
  // at least 200 characters past it.
  const std::size_t underTheTouch = answer().textLayout->offsetAt(
      {below.x - answer().textOrigin.x, below.y - answer().textOrigin.y});
  graph.touchBegan(at(start));
  graph.touchMoved(at(start).offsetBy(0, 40));
  graph.touchMoved(below);
  // 30 frames at 1/60 s, about half a second, are spent held past the edge. This lets the list
  // keep scrolling while the touch stays still.
  for (int frame = 0; frame < 30; ++frame) MainQueue::shared().advance(1.0 / 60);
  graph.touchEnded(below);
  drain();
  EXPECT_LT(answer().textOrigin.y, top - 100 - 100) << "the list scrolled on";
  const std::string selected = copied();
  ASSERT_FALSE(selected.empty());
  // The copied text begins exactly at the sentence where the touch started, so scrolling did not
  // move the selection's anchor.
  EXPECT_EQ(paragraph.find(selected), start);
  EXPECT_GT(start + selected.size(), underTheTouch + 200)
      << "the selection takes in the lines that came in";
}

TEST_F(GestureTest, ScrollingCancelsAPressedButton) {
  auto taps = std::make_shared<int>(0);
  std::vector<View> rows;
  // 20 rows of 40 points give 800 points of content in a 200-point view, so the list can scroll.
  for (int i = 0; i < 20; ++i)
    rows.push_back(Button("row " + std::to_string(i), [taps] { ++*taps; }).frame(200, 40));
  ViewGraph graph(ScrollView(VStack(0, rows)), {200, 200}, {});
  const Point start = require(findText(graph, "row 2"), "row").frame.center();
  graph.touchBegan(start);
  // A 30-point upward move turns the press into a scroll: no tap is counted, and the row moves up
  // by exactly 30.
  graph.touchMoved(start.offsetBy(0, -30));
  graph.touchEnded(start.offsetBy(0, -30));
  drain();
  EXPECT_EQ(*taps, 0);
  EXPECT_DOUBLE_EQ(require(findText(graph, "row 2"), "row").frame.center().y, start.y - 30);
}

}  // namespace
}  // namespace tz::ui

namespace tz::ui {
namespace {

TEST_F(GestureTest, RoundShapesAreHitByTheirOutline) {
  // Three 100-point shapes side by side span x 0–100, 100–200 and 200–300.
  ViewGraph graph(
      HStack(0,
             {Circle().fill(Color::white()).frame(100, 100).accessibilityIdentifier("circle"),
              RoundedRectangle(20)
                  .fill(Color::white())
                  .frame(100, 100)
                  .accessibilityIdentifier("rounded"),
              Rectangle().fill(Color::white()).frame(100, 100).accessibilityIdentifier("square")}),
      {300, 100}, {});
  struct Probe {
    Point point;
    bool hits;
  };
  // Corners of the circle's and the rounded rectangle's frames lie outside them.
  const std::vector<Probe> probes = {{{50, 50}, true},  {{3, 3}, false},   {{97, 50}, true},
                                     {{150, 50}, true}, {{103, 3}, false}, {{103, 25}, true},
                                     {{203, 3}, true}};
  for (const Probe& probe : probes) {
    EXPECT_EQ(graph.hitTest(probe.point) != nullptr, probe.hits)
        << probe.point.x << "," << probe.point.y;
  }
}

// The outline comes from the shape itself: a custom shape that fills its
// frame takes touches in its corners whatever it is called.
TEST_F(GestureTest, WideRoundShapesAndCustomShapesAreHitWhereTheyPaint) {
  // Named "Circle" but its path fills its whole rect, so it is hit in its corners.
  const Shape squareNamedCircle =
      CustomShape("Circle", [](const Rect& r) { return Path::rect(r); });
  ViewGraph graph(VStack(0, {Ellipse().fill(Color::white()).frame(200, 100),
                             Capsule().fill(Color::white()).frame(200, 100),
                             squareNamedCircle.fill(Color::white()).frame(200, 100)}),
                  {200, 300}, {});
  struct Probe {
    const char* what;
    Point point;
    bool hits;
  };
  // The frames stack at y 0–100, 100–200 and 200–300. (160, 8) misses the ellipse: (60/100)² +
  // (42/50)² = 0.36 + 0.71 > 1. (190, 150) lies 40 points from the capsule's end centre (150,
  // 150), within its radius of 50.
  const Probe probes[] = {
      {"ellipse centre", {100, 50}, true},
      {"ellipse end", {195, 50}, true},
      {"inside the ellipse's frame, outside its outline", {160, 8}, false},
      {"capsule's straight edge", {100, 103}, true},
      {"capsule's corner", {3, 103}, false},
      {"inside the capsule's round end", {190, 150}, true},
      {"custom shape's corner", {3, 203}, true},
      {"custom shape's other corner", {197, 297}, true},
  };
  for (const Probe& probe : probes) {
    EXPECT_EQ(graph.hitTest(probe.point) != nullptr, probe.hits) << probe.what;
  }
}

TEST_F(GestureTest, RepeatedKeysDoNotShareState) {
  struct Row {
    std::string name;
    View body(Context& context) const {
      // Each Row owns its own tap counter, even when ForEach gives both rows the key "same".
      auto taps = context.state(0);
      return Button(name + " " + std::to_string(*taps), [taps] { taps.set(*taps + 1); });
    }
  };
  const std::vector<std::string> names = {"same", "same"};
  ViewGraph graph(VStack({ForEach(
                      names, [](const std::string& n) { return n; },
                      [](const std::string& n) { return Row{n}; })}),
                  {300, 200}, {});
  // Tapping the first "same 0" button must raise only that row's count to 1.
  TouchDriver(graph).tap(
      *ancestorOfType(testing::require(findText(graph, "same 0"), "row"), "Button"));
  EXPECT_NE(findText(graph, "same 1"), nullptr);
  EXPECT_NE(findText(graph, "same 0"), nullptr) << "the other row kept its own count";
}

}  // namespace
}  // namespace tz::ui

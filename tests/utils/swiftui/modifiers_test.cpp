/*
 * Exercises the frame-reading, first-appear, scroll-state and shake view modifiers. Each test
 * builds a small view tree in a ViewGraph or a hosting controller, then drives updates, appearance
 * changes, touches or window motion. It drains the main queue before checking counters or recorded
 * values, so queued callbacks have run first. The closures capture locals by reference, so each
 * graph must not outlive the test that owns them. ScrollFixture gives three scroll tests one
 * shared layout and logs every old/new ScrollViewState pair that the reader hands over.
 */
#include <memory>
#include <string>
#include <vector>

#include "combine/notification_center.h"
#include "swiftui/hosting_controller.h"
#include "test_support.h"
#include "utils/swiftui/first_appear.h"
#include "utils/swiftui/frame_reading.h"
#include "utils/swiftui/scroll_view_state.h"
#include "utils/swiftui/shake.h"
#include "window_support.h"

namespace tz {
namespace {

using testing::require;

// Empty fixture: drain() and tracker_ come from SwiftUIHelpersTest.
class ModifiersTest : public testing::SwiftUIHelpersTest {};

TEST_F(ModifiersTest, CombiningEitherFrameKeyKeepsTheFirstValue) {
  const Rect first(1, 2, 3, 4);
  const Rect next(10, 20, 30, 40);
  Rect frame = first;
  // reduce is handed a closure that yields the next value; the expectation that the accumulated
  // rect stays `first` means that value is discarded.
  FramePreferenceKey::reduce(frame, [&] { return next; });
  EXPECT_EQ(frame, first);
  Rect scroll = first;
  ScrollFramePreferenceKey::reduce(scroll, [&] { return next; });
  EXPECT_EQ(scroll, first);
  // Both keys default to the zero rect, so a key with no reporter reads as Rect::zero().
  EXPECT_EQ(FramePreferenceKey::defaultValue(), Rect::zero());
  EXPECT_EQ(ScrollFramePreferenceKey::defaultValue(), Rect::zero());
  EXPECT_EQ(CoordinateSpace::scrollFrameReader().name, "scroll-frame-reader");
}

TEST_F(ModifiersTest, FirstAppearRunsOnceAcrossDisappearing) {
  int calls = 0;
  // A 200 x 200 graph; the action only counts, so any repeat run shows up directly in `calls`.
  ui::ViewGraph graph(onFirstAppear(ui::Text("hello"), [&] { ++calls; }), {200, 200}, {});
  graph.update();
  drain();
  EXPECT_EQ(calls, 1);

  // Appearance is toggled off and on with a drain after each step, so any work queued by either
  // change has run before the count is checked.
  graph.setAppeared(false);
  drain();
  graph.setAppeared(true);
  drain();
  graph.update();
  drain();
  EXPECT_EQ(calls, 1);

  // A new modifier value at the same place keeps the flag.
  graph.setRoot(onFirstAppear(ui::Text("hello"), [&] { calls += 100; }));
  // The replacement closure adds 100, so if it ever ran the count would read 101; staying at 1
  // shows the flag was kept.
  graph.update();
  drain();
  EXPECT_EQ(calls, 1);
}

TEST_F(ModifiersTest, FirstAppearInAHostingControllerLeavingAndReturningToTheWindow) {
  int calls = 0;
  int appearances = 0;
  // onAppear chained on top counts every appearance, in contrast to the once-only first-appear
  // action.
  auto hosting = std::make_shared<UIHostingController>(
      onFirstAppear(ui::Text("home"), [&] { ++calls; }).onAppear([&] { ++appearances; }));
  auto other = std::make_shared<UIViewController>();
  testing::KeyWindow window(hosting);
  drain();
  window.window()->layoutIfNeeded();
  drain();
  EXPECT_EQ(calls, 1);
  // Two round trips that swap the root controller out and back; with the initial showing, that
  // makes three appearances.
  for (int i = 0; i < 2; ++i) {
    window.window()->setRootViewController(other);
    window.window()->layoutIfNeeded();
    drain();
    window.window()->setRootViewController(hosting);
    window.window()->layoutIfNeeded();
    drain();
  }
  EXPECT_NE(ui::findText(hosting->graph(), "home"), nullptr);
  // The view did leave and come back each time; the action ran once.
  EXPECT_EQ(appearances, 3);
  EXPECT_EQ(calls, 1);
}

TEST_F(ModifiersTest, FirstAppearRunsAgainOnlyForANewIdentity) {
  // Held through a shared_ptr so that each call to screen() reads the flag's current value when
  // the tree is rebuilt.
  auto shown = std::make_shared<bool>(true);
  int calls = 0;
  auto screen = [&] {
    // While *shown is false, the other branch replaces the first-appear view, so showing it again
    // creates a new identity at that place.
    return ui::If(*shown, onFirstAppear(ui::Text("a"), [&] { ++calls; }), ui::Text("other"));
  };
  ui::ViewGraph graph(screen(), {200, 200}, {});
  graph.update();
  drain();
  *shown = false;
  graph.setRoot(screen());
  graph.update();
  drain();
  *shown = true;
  graph.setRoot(screen());
  graph.update();
  drain();
  // Shown, hidden, then shown again: the second showing is a new identity and gets its own first
  // appearance, giving 2.
  EXPECT_EQ(calls, 2);
}

TEST_F(ModifiersTest, FirstAppearActionThatCausesAnAppearanceRunsOnce) {
  int calls = 0;
  ui::ViewGraph graph(ui::EmptyView(), {200, 200}, {});
  // The action re-enters the appearance path while it runs by toggling appearance off and on.
  graph.setRoot(onFirstAppear(ui::Text("x"), [&] {
    ++calls;
    graph.setAppeared(false);
    graph.setAppeared(true);
  }));
  graph.update();
  drain();
  // A second update and drain check that nothing queued by that re-entry runs the action again.
  graph.update();
  drain();
  EXPECT_EQ(calls, 1);
}

// A scroll view 200 x 300 at the top of the screen whose content is 20 rows
// of 50 points; the content reports its scroll frame and one row reports its
// own frame under the same key as the reader.
struct ScrollFixture {
  // One entry per reader callback, stored as (old, now) in call order.
  std::vector<std::pair<ScrollViewState, ScrollViewState>> calls;

  ui::View screen() {
    std::vector<ui::View> rows;
    for (int i = 0; i < 20; ++i) {
      // Twenty rows of 50 points give the content height of 1000 that the tests expect.
      ui::View row = ui::View(Color::white()).frame(200, 50);
      // Only row 3 is wrapped; it is the decoy that the first scroll test uses to show that the
      // reader ignores it.
      if (i == 3) row = reportFrame<FramePreferenceKey>(row, CoordinateSpace::global());
      rows.push_back(row);
    }
    // reportScrollFrame on the stack is what gives the reader the 200 x 1000 content size.
    ui::View content = reportScrollFrame(ui::VStack(0, rows));
    ui::View scroll = ui::ScrollView(content).frame(200, 300).accessibilityIdentifier("scroll");
    // The Spacer below keeps the 300-point scroll view at the top of the 600-point graph.
    return ui::VStack(
        0, {readScrollViewState(scroll,
                                [this](const ScrollViewState& old, const ScrollViewState& now) {
                                  // Captures `this`; each test declares the fixture before the
                                  // graph, so the fixture is destroyed after the graph.
                                  calls.emplace_back(old, now);
                                }),
            ui::Spacer()});
  }
};

TEST_F(ModifiersTest, ScrollReaderReadsTheAreaItsContentAndTheOffset) {
  ScrollFixture fixture;
  ui::ViewGraph graph(fixture.screen(), {200, 600}, {});
  graph.update();
  drain();

  ASSERT_FALSE(fixture.calls.empty());
  // The last call is taken as the settled state, since earlier calls during layout may carry
  // intermediate values.
  const ScrollViewState settled = fixture.calls.back().second;
  // The area's own size, not the row that reports under the same key.
  EXPECT_EQ(settled.size, (Size{200, 300}));
  EXPECT_EQ(settled.contentSize, (Size{200, 1000}));
  EXPECT_EQ(settled.contentOffset, (Point{0, 0}));
  // Each call hands over the previous call's state.
  for (std::size_t i = 1; i < fixture.calls.size(); ++i) {
    // Chains the calls: each old value equals the previous new value, so no change is skipped or
    // reported twice.
    EXPECT_EQ(fixture.calls[i].first, fixture.calls[i - 1].second);
  }
  EXPECT_EQ(fixture.calls.front().first, ScrollViewState{});

  // Scrolling by 100 points moves the origin only: one call, old and new offsets.
  fixture.calls.clear();
  const Rect area = require(findIdentifier(graph, "scroll"), "scroll").frame;
  // Drags 100 points up in 10 steps; the content moves up, and the expected offset is y = -100.
  ui::TouchDriver(graph).drag(area.center(), {area.center().x, area.center().y - 100}, 10);
  drain();
  ASSERT_FALSE(fixture.calls.empty());
  const Point before = fixture.calls.front().first.contentOffset;
  EXPECT_EQ(before, (Point{0, 0}));
  EXPECT_EQ(fixture.calls.back().second.contentOffset, (Point{0, -100}));
  for (const auto& [old, now] : fixture.calls) {
    // Every call reports a real change, and only the offset varies while the area and content
    // sizes stay fixed.
    EXPECT_NE(old, now);
    EXPECT_EQ(now.size, (Size{200, 300}));
    EXPECT_EQ(now.contentSize, (Size{200, 1000}));
  }

  // An update that changes no frame calls nothing.
  fixture.calls.clear();
  // After clearing the log, this update changes no frame, so the log must stay empty.
  graph.update();
  drain();
  EXPECT_TRUE(fixture.calls.empty());
}

TEST_F(ModifiersTest, ScrollReaderCallsOnceForAMoveThatKeepsTheSize) {
  ScrollFixture fixture;
  ui::ViewGraph graph(fixture.screen(), {200, 600}, {});
  graph.update();
  drain();
  const Rect area = require(findIdentifier(graph, "scroll"), "scroll").frame;
  fixture.calls.clear();
  // One move of 40 points past the 10-point slop: the offset changes in one step.
  graph.touchBegan(area.center());
  graph.touchMoved({area.center().x, area.center().y - 40});
  drain();
  // Exactly one call is expected: the offset goes straight from 0 to -40, with no intermediate
  // values.
  ASSERT_EQ(fixture.calls.size(), 1u);
  EXPECT_EQ(fixture.calls[0].first.contentOffset, (Point{0, 0}));
  EXPECT_EQ(fixture.calls[0].second.contentOffset, (Point{0, -40}));
  // The touch ends after the assertions, so lifting the finger does not affect the call already
  // counted.
  graph.touchEnded({area.center().x, area.center().y - 40});
  drain();
}

TEST_F(ModifiersTest, ScrollFrameChangesFollowTheContentInTheNamedSpace) {
  std::vector<Rect> frames;
  // The content is 900 points tall inside a 300-point scroll area, so it can move.
  ui::View content = reportScrollFrame(ui::View(Color::white()).frame(200, 900));
  ui::View scroll =
      onScrollFrameChange(ui::ScrollView(content).frame(200, 300), [&](const Rect& frame) {
        frames.push_back(frame);
      }).accessibilityIdentifier("scroll");
  // The scroll view sits 100 points down; frames are measured from its top.
  ui::ViewGraph graph(
      ui::VStack(0, {ui::View(Color::black()).frame(200, 100), scroll, ui::Spacer()}), {200, 600},
      {});
  graph.update();
  drain();
  // At rest the content sits at the origin of the scroll view's space, even though the view is 100
  // points down in the window.
  ASSERT_EQ(frames, std::vector<Rect>{Rect(0, 0, 200, 900)});
  const Rect area = require(findIdentifier(graph, "scroll"), "scroll").frame;
  graph.touchBegan(area.center());
  graph.touchMoved({area.center().x, area.center().y - 60});
  graph.touchEnded({area.center().x, area.center().y - 60});
  drain();
  // Dragging 60 points up puts the content's y at -60 in that space.
  EXPECT_EQ(frames.back(), Rect(0, -60, 200, 900));
}

TEST_F(ModifiersTest, DistanceToEndIsZeroWhenTheBottomEdgesMeet) {
  struct Case {
    double offset;
    double expected;
  };
  // The numbers fit height = contentHeight - areaHeight + offset.y: 1000 - 300 + 0 = 700, 1000 -
  // 300 - 700 = 0, 1000 - 300 - 750 = -50 (overscrolled).
  for (const Case& c : {Case{0, 700}, Case{-700, 0}, Case{-750, -50}}) {
    const ScrollViewState state{{200, 300}, {200, 1000}, {0, c.offset}};
    EXPECT_EQ(state.distanceToEnd().height, c.expected) << c.offset;
    // Both widths are 200 and the x offset is 0, so the width is 200 - 200 + 0 = 0.
    EXPECT_EQ(state.distanceToEnd().width, 0);
  }

  // Scrolled to the end by touch, the reader's state says so too.
  ScrollFixture fixture;
  ui::ViewGraph graph(fixture.screen(), {200, 600}, {});
  graph.update();
  drain();
  const Rect area = require(findIdentifier(graph, "scroll"), "scroll").frame;
  ui::TouchDriver driver(graph);
  // Four drags of about 290 points each total far more than the 700 needed, and the final reading
  // is expected to be exactly 0.
  for (int i = 0; i < 4; ++i) {
    driver.drag({area.center().x, area.maxY() - 5}, {area.center().x, area.minY() + 5}, 10);
  }
  drain();
  ASSERT_FALSE(fixture.calls.empty());
  EXPECT_EQ(fixture.calls.back().second.distanceToEnd().height, 0);
}

TEST_F(ModifiersTest, FrameChangesAreReportedInTheNamedSpace) {
  std::vector<Rect> frames;
  // Held through a shared_ptr so that screen() reads the new height after the change to 30.
  auto offset = std::make_shared<double>(10);
  auto screen = [&] {
    return ui::VStack(0, {ui::View(Color::white()).frame(100, *offset),
                          onFrameChange<FramePreferenceKey>(
                              ui::View(Color::black()).frame(50, 20), CoordinateSpace::named("box"),
                              [&](const Rect& frame) { frames.push_back(frame); })})
        .frame(100, 200, ui::Alignment::top())
        .coordinateSpace("box");
  };
  ui::ViewGraph graph(screen(), {100, 200}, {});
  graph.update();
  drain();
  // An update with nothing changed must add no frame; the expected list holds only the two
  // distinct frames.
  graph.update();
  drain();
  *offset = 30;
  graph.setRoot(screen());
  graph.update();
  drain();
  EXPECT_EQ(frames, (std::vector<Rect>{Rect(25, 10, 50, 20), Rect(25, 30, 50, 20)}));
}

TEST_F(ModifiersTest, AnOuterFrameReportWinsOverTheContentsOwn) {
  // The measuring background is combined before the content, and combining
  // keeps the first value: a view reading its own frame is not misled by a
  // frame its content reports under the same key.
  std::vector<Rect> frames;
  // A 20 x 20 view that reports its global frame under the same key as the outer reader.
  ui::View inner = reportFrame<FramePreferenceKey>(ui::View(Color::black()).frame(20, 20),
                                                   CoordinateSpace::global());
  ui::View outer = onFrameChange<FramePreferenceKey>(
      ui::VStack(0, {inner, ui::View(Color::white()).frame(100, 80)}), CoordinateSpace::global(),
      [&](const Rect& frame) { frames.push_back(frame); });
  ui::ViewGraph graph(outer, {100, 100}, {});
  graph.update();
  drain();
  // The outer stack is 100 wide (the wider child) and 20 + 80 = 100 tall at the origin; only that
  // rect is delivered.
  EXPECT_EQ(frames, std::vector<Rect>{Rect(0, 0, 100, 100)});
}

TEST_F(ModifiersTest, ShakePostsOneNotificationPerShakeAndTheViewActsOnIt) {
  int posted = 0;
  // `observer` is kept until the test ends, and `posted` counts notifications on the default
  // centre.
  auto observer = NotificationCenter::defaultCenter().addObserver(
      deviceDidShakeNotification(), [&](const Notification&) { ++posted; });
  int passedOn = 0;
  struct Case {
    WindowMotion motion;
    int expectedPosts;
  };
  // A shake posts one notification and no motion posts none; the pass-on closure is counted in
  // both cases.
  for (const Case& c : {Case{WindowMotion::shake, 1}, Case{WindowMotion::none, 0}}) {
    posted = 0;
    windowMotionEnded(c.motion, [&] { ++passedOn; });
    EXPECT_EQ(posted, c.expectedPosts);
  }
  EXPECT_EQ(passedOn, 2);

  int shakes = 0;
  ui::ViewGraph graph(onShake(ui::Text("app"), [&] { ++shakes; }), {200, 200}, {});
  graph.update();
  drain();
  // Of three motions, two are shakes, and the view's action is expected to count only those two.
  windowMotionEnded(WindowMotion::shake);
  windowMotionEnded(WindowMotion::none);
  windowMotionEnded(WindowMotion::shake);
  drain();
  EXPECT_EQ(shakes, 2);
  EXPECT_EQ(deviceDidShakeNotification(), "device-did-shake-notification");
}

TEST_F(ModifiersTest, ShakingTheWindowReachesTheViewsThatListen) {
  int shakes = 0;
  auto controller =
      std::make_shared<UIHostingController>(onShake(ui::Text("app"), [&] { ++shakes; }));
  // The window is set up by hand rather than through KeyWindow, so the test uses its own
  // simulateShake and motionEnded.
  auto window = std::make_shared<ShakeReportingWindow>();
  window->setRootViewController(controller);
  window->makeKeyAndVisible();
  window->layoutIfNeeded();
  drain();

  window->simulateShake();
  // A motion with no subtype between the two shakes must not reach the view.
  window->motionEnded(UIEventSubtype::none);
  window->simulateShake();
  drain();
  EXPECT_EQ(shakes, 2);
}

}  // namespace
}  // namespace tz

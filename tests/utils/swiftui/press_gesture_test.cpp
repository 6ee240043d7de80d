/*
 * Tests pressGesture and pressable on graph views, and PressGestureRecognizerRepresentable on a
 * plain UIKit view in a window. PressLog records each write to the pressed binding and each tap in
 * one ordered list, so a test checks both the order and whether a tap came at all. Movement is
 * limited per axis, so a diagonal move of 8 and 8 (11.3 points straight) still taps. The
 * recognizer tests install into a laid-out target, drive real touch sequences, and also call the
 * coordinator and action handler directly.
 */
#include "utils/swiftui/press_gesture.h"

#include <memory>
#include <string>
#include <vector>

#include "test_support.h"
#include "uikit/touch_driver.h"
#include "window_support.h"

namespace tz {
namespace {

using testing::require;

// A pressed flag whose writes are logged next to the taps, in order.
struct PressLog {
  // Mirrors the last value written through binding().
  bool pressed = false;
  std::vector<std::string> events;

  // The getter reads `pressed`; the setter stores the value and logs it, so every write, even a
  // repeated one, adds an event.
  ui::Binding<bool> binding() {
    return ui::Binding<bool>([this] { return pressed; },
                             [this](bool value) {
                               pressed = value;
                               events.push_back(value ? "pressed" : "released");
                             });
  }
  // The returned action only logs "tap"; it needs `this` to outlive the graph.
  std::function<void()> tap() {
    return [this] { events.push_back("tap"); };
  }
};

class PressGestureTest : public testing::SwiftUIHelpersTest {};

TEST_F(PressGestureTest, PressModifierTapsOnlyWithinTheAllowedMovement) {
  struct Case {
    const char* name;
    double allowed;
    Point move;
    std::vector<std::string> events;
  };
  // `allowed` is the movement limit, and `move` is the offset from the touch start where the
  // finger moves and lifts.
  const std::vector<Case> cases{
      {"still", 10, {0, 0}, {"pressed", "released", "tap"}},
      {"within", 10, {6, -6}, {"pressed", "released", "tap"}},
      {"11 points past 10", 10, {11, 0}, {"pressed", "released"}},
      {"11 points up past 10", 10, {0, -11}, {"pressed", "released"}},
      // Each axis within 10, though the straight distance is 11.3.
      {"diagonal 8 and 8", 10, {8, 8}, {"pressed", "released", "tap"}},
      {"15 points within 20", 20, {15, 0}, {"pressed", "released", "tap"}},
  };
  for (const Case& c : cases) {
    PressLog log;
    ui::ViewGraph graph(
        pressGesture(ui::View(Color::white()).frame(100, 60).accessibilityIdentifier("target"),
                     log.binding(), c.allowed, log.tap()),
        {300, 300}, {});
    // Touches start at the centre of the 100 x 60 target.
    const Point start = require(ui::findIdentifier(graph, "target"), "target").frame.center();
    graph.touchBegan(start);
    drain();
    // Pressed is already set on touch down, before any movement.
    EXPECT_TRUE(log.pressed) << c.name;
    graph.touchMoved({start.x + c.move.x, start.y + c.move.y});
    graph.touchEnded({start.x + c.move.x, start.y + c.move.y});
    drain();
    // The press is released even in the cases where the tap is withheld.
    EXPECT_FALSE(log.pressed) << c.name;
    EXPECT_EQ(log.events, c.events) << c.name;
  }
}

TEST_F(PressGestureTest, TouchDriverTapAndDragThroughThePressModifier) {
  PressLog log;
  ui::ViewGraph graph(
      pressGesture(ui::View(Color::white()).frame(100, 60).accessibilityIdentifier("target"),
                   log.binding(), 10, log.tap()),
      {300, 300}, {});
  ui::TouchDriver driver(graph);
  const ui::Node& target = require(ui::findIdentifier(graph, "target"), "target");
  const Point start = target.frame.center();
  driver.tap(target);
  // The tap gives the full triple; the drag goes 30 points right, past the limit of 10, so it logs
  // only pressed and released.
  driver.drag(start, {start.x + 30, start.y}, 5);
  EXPECT_EQ(log.events,
            (std::vector<std::string>{"pressed", "released", "tap", "pressed", "released"}));
}

TEST_F(PressGestureTest, PressableScalesAndFadesWhilePressed) {
  int taps = 0;
  ui::ViewGraph graph(
      pressable(ui::View(Color::white()).frame(100, 60).accessibilityIdentifier("card"), 0.9, 0.5,
                ui::Animation::easeOut(0.2), 20, [&] { ++taps; }),
      {300, 300}, {});
  graph.update();
  const Point start = require(ui::findIdentifier(graph, "card"), "card").frame.center();
  // Reads the effect nodes by type; require throws if either is missing.
  auto effects = [&] {
    return std::make_pair(require(ui::findType(graph, "scaleEffect"), "scale").effects.scale,
                          require(ui::findType(graph, "opacity"), "opacity").effects.opacity);
  };
  // At rest the view has scale 1 and opacity 1.
  EXPECT_EQ(effects(), std::make_pair(Size{1, 1}, 1.0));

  graph.touchBegan(start);
  drain();
  EXPECT_EQ(effects(), std::make_pair(Size{0.9, 0.9}, 0.5));
  // A drift of 15 points stays within 20.
  graph.touchMoved({start.x + 15, start.y});
  drain();
  EXPECT_EQ(effects(), std::make_pair(Size{0.9, 0.9}, 0.5));
  graph.touchEnded({start.x + 15, start.y});
  drain();
  EXPECT_EQ(effects(), std::make_pair(Size{1, 1}, 1.0));
  EXPECT_EQ(taps, 1);

  // Beyond 20 points the press ends without a tap.
  graph.touchBegan(start);
  // A move of 21 points down goes past the limit of 20.
  graph.touchMoved({start.x, start.y + 21});
  graph.touchEnded({start.x, start.y + 21});
  drain();
  // The effects return to rest even though no tap fired.
  EXPECT_EQ(effects(), std::make_pair(Size{1, 1}, 1.0));
  EXPECT_EQ(taps, 1);
}

// The UIKit recognizer on a plain view in a window, driven by the UIKit
// touch driver.
class RecognizerPressTest : public testing::SwiftUIHelpersTest {
 protected:
  // Places the target at (50, 200), 200 x 100, and lays out the window so the touch driver can
  // find its centre.
  RecognizerPressTest() {
    target_->setFrame(Rect(50, 200, 200, 100));
    root_->view()->addSubview(target_);
    window_.window()->layoutIfNeeded();
  }

  std::shared_ptr<UIViewController> root_ = std::make_shared<UIViewController>();
  testing::KeyWindow window_{root_};
  std::shared_ptr<UIView> target_ = std::make_shared<UIView>();
};

TEST_F(RecognizerPressTest, MovementBeyondTheAllowedDistanceOnEitherAxisCancels) {
  struct Case {
    const char* name;
    Point move;
    std::vector<std::string> events;
  };
  const std::vector<Case> cases{
      {"11 points right", {11, 0}, {"pressed", "released"}},
      {"11 points down", {0, 11}, {"pressed", "released"}},
      // Each axis within 10, though the straight distance is 11.3.
      {"diagonal 8 and 8", {8, 8}, {"pressed", "released", "tap"}},
      {"9 points left", {-9, 0}, {"pressed", "released", "tap"}},
  };
  for (const Case& c : cases) {
    PressLog log;
    PressGestureRecognizerRepresentable press{log.binding(), 10, log.tap()};
    // install returns the recognizer, which is removed at the end of each case so every case
    // starts with one recognizer only.
    auto recognizer = press.install(*target_);
    // A minimum duration of 0 lets the press start on touch down, and cancelsTouchesInView false
    // lets touches still reach the view.
    EXPECT_EQ(recognizer->minimumPressDuration, 0);
    EXPECT_EQ(recognizer->allowableMovement, 10);
    EXPECT_FALSE(recognizer->cancelsTouchesInView);

    TouchDriver driver(window_.window());
    const Point start = driver.centerOf(*target_);
    // The drag ends offset by `move`, in 4 steps.
    driver.drag(start, {start.x + c.move.x, start.y + c.move.y}, 4);
    drain();
    EXPECT_FALSE(log.pressed) << c.name;
    EXPECT_EQ(log.events, c.events) << c.name;
    // The recognizer is ready for the next press.
    EXPECT_TRUE(recognizer->isEnabled()) << c.name;
    target_->removeGestureRecognizer(recognizer.get());
  }
}

TEST_F(RecognizerPressTest, PressedWhileDownThenReleasedBeforeTheTap) {
  PressLog log;
  PressGestureRecognizerRepresentable press{log.binding(), 10, log.tap()};
  press.install(*target_);
  TouchDriver driver(window_.window());
  // A 0.3-second hold at the centre logs pressed while held, then released, then tap.
  driver.longPress(driver.centerOf(*target_), 0.3);
  drain();
  EXPECT_EQ(log.events, (std::vector<std::string>{"pressed", "released", "tap"}));
  driver.tap(target_);
  drain();
  // The plain tap adds a second triple, for six events that end in "tap".
  EXPECT_EQ(log.events.size(), 6u);
  EXPECT_EQ(log.events.back(), "tap");
}

TEST_F(RecognizerPressTest, CoordinatorLetsTheRecognizerBeginAndShareTouches) {
  PressLog log;
  PressGestureRecognizerRepresentable press{log.binding(), 10, log.tap()};
  auto coordinator = press.makeCoordinator();
  // The recognizer is built with the coordinator, which it takes as its delegate.
  auto recognizer = press.makeUIGestureRecognizer(coordinator);
  UITapGestureRecognizer other;
  EXPECT_EQ(recognizer->delegate.lock(), coordinator);
  // The coordinator allows the press to begin and to be recognised together with another
  // recognizer.
  EXPECT_TRUE(coordinator->gestureRecognizerShouldBegin(*recognizer));
  EXPECT_TRUE(coordinator->shouldRecognizeSimultaneously(*recognizer, other));
  // Before any touch, the start location is zero.
  EXPECT_EQ(coordinator->startLocation, (Point{0, 0}));
}

TEST_F(RecognizerPressTest, UnknownStateIsReportedAndOtherwiseIgnored) {
  PressLog log;
  PressGestureRecognizerRepresentable press{log.binding(), 10, log.tap()};
  auto coordinator = press.makeCoordinator();
  auto recognizer = press.makeUIGestureRecognizer(coordinator);
  // Forces a state value that the handler does not recognise, by casting from an integer.
  recognizer->setState(static_cast<UIGestureRecognizerState>(42));
  press.handleUIGestureRecognizerAction(*recognizer, *coordinator);
  ASSERT_EQ(tracker_.errors().size(), 1u);
  // The reported message includes the raw state number.
  EXPECT_EQ(tracker_.errors()[0].domain(), "[Assertion]: Unknown Press Gesture State: 42");
  // Neither the binding nor the tap action is touched.
  EXPECT_TRUE(log.events.empty());
}

}  // namespace
}  // namespace tz

/*
 * Drives a button styled by ResponsiveButtonStyle, or by the ready-made ResponsiveButton styles,
 * through simulated touches in a view graph. The fixture builds a 200×50 button whose action
 * counts into `actions` and offers helpers to find its centre and current scale. After each touch,
 * drain() runs the main queue so that queued haptics and state changes have happened before the
 * checks. The tests cover when the haptic plays against when the action runs, the pressed scale
 * and opacity, drag-away and long-press cancelling, and the sizing of the ready-made styles.
 */
#include "app/kit/responsive_button.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit_test_support.h"
#include "swiftui/inspection.h"
#include "swiftui/view_graph.h"

namespace tz {
namespace {

using testing::require;

class ResponsiveButtonTest : public testing::KitViewTest {
 protected:
  // A button drawn by `style` whose action counts into `actions`.
  ui::View button(std::shared_ptr<const ui::PrimitiveButtonStyle> style) {
    // The accessibility identifier set last is what centre() searches for.
    return ui::Button(ui::Text("Go"), [this] { ++actions; })
        .frame(200, 50)
        .buttonStyle(std::move(style))
        .accessibilityIdentifier("button");
  }
  Point centre(const ui::ViewGraph& graph) {
    return require(ui::findIdentifier(graph, "button"), "button").frame.center();
  }
  static Size scale(const ui::ViewGraph& graph) {
    // Reads the first scaleEffect node in the graph; the tests use it as the button's
    // pressed/unpressed scale.
    return require(ui::findType(graph, "scaleEffect"), "scale").effects.scale;
  }
  static void drain() { MainQueue::shared().runUntilIdle(); }

  int actions = 0;
};

TEST_F(ResponsiveButtonTest, TapPlaysAtTouchDownAndActsAtTouchUp) {
  struct Case {
    std::string name;
    std::optional<HapticEvent> feedback;
    bool vibrationOn;
    std::vector<HapticRecord> played;
  };
  // Each case pairs a feedback setting and the vibration switch with the exact haptic records
  // expected; turning vibration off or giving no feedback must leave the log empty.
  const Case cases[] = {
      {"selection", HapticEvent::selection(), true, {{HapticRecord::Kind::selection, "", 1}}},
      {"heavy impact",
       HapticEvent::impact(UIImpactFeedbackGenerator::Style::heavy),
       true,
       {{HapticRecord::Kind::impact, "heavy", 1}}},
      {"no feedback", std::nullopt, true, {}},
      {"vibration off", HapticEvent::selection(), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log and action count are reset per case so each case checks only its own records.
    HapticLog::shared().clear();
    actions = 0;
    // settings comes from the kit fixture; the style reads this switch when deciding whether to
    // play.
    settings->vibrationOn = c.vibrationOn;
    auto style = std::make_shared<ResponsiveButtonStyle>();
    style->feedback = c.feedback;
    ui::ViewGraph graph(button(style), {390, 844}, {});
    const Point at = centre(graph);

    graph.touchBegan(at);
    drain();
    // The haptic is already recorded after touch-down, before any action runs.
    EXPECT_EQ(HapticLog::shared().records(), c.played) << "the haptic comes at touch-down";
    EXPECT_EQ(actions, 0);
    // 0.985 is the default pressed scale, applied as soon as the touch begins.
    EXPECT_EQ(scale(graph), (Size{0.985, 0.985}));

    graph.touchEnded(at);
    drain();
    EXPECT_EQ(actions, 1);
    // The same records as at touch-down: releasing adds no second haptic.
    EXPECT_EQ(HapticLog::shared().records(), c.played) << "nothing more at touch-up";
    EXPECT_EQ(scale(graph), (Size{1, 1}));
  }
}

TEST_F(ResponsiveButtonTest, SlidingAwayKeepsThePressedLookAndRunsNoAction) {
  ui::ViewGraph graph(button(std::make_shared<ResponsiveButtonStyle>()), {390, 844}, {});
  const Point at = centre(graph);
  graph.touchBegan(at);
  // Each move is checked separately: even 400 points below the button it stays scaled down, so
  // leaving the bounds does not end the press.
  for (double dy : {20.0, 150.0, 400.0}) {
    graph.touchMoved(at.offsetBy(0, dy));
    drain();
    EXPECT_EQ(scale(graph), (Size{0.985, 0.985})) << "still pressed " << dy << " away";
  }
  // Lifting the finger away from the button restores the scale but runs no action.
  graph.touchEnded(at.offsetBy(0, 400));
  drain();
  EXPECT_EQ(scale(graph), (Size{1, 1}));
  EXPECT_EQ(actions, 0);
  // The one haptic is the one from touch-down.
  EXPECT_EQ(haptics(), 1u);

  // A small wobble is still a tap.
  ui::TouchDriver(graph).drag(at, at.offsetBy(5, 5), 2);
  EXPECT_EQ(actions, 1);
}

TEST_F(ResponsiveButtonTest, LongPressEndsThePressAfterOneSecondWithoutAction) {
  ui::ViewGraph graph(button(std::make_shared<ResponsiveButtonStyle>()), {390, 844}, {});
  const Point at = centre(graph);
  graph.touchBegan(at);
  // At 0.9 s, under the one-second limit, the button still looks pressed.
  MainQueue::shared().advance(0.9);
  EXPECT_EQ(scale(graph), (Size{0.985, 0.985}));
  // Crossing 1 s (0.9 + 0.2 = 1.1) ends the press by itself, so the later touchEnded runs no
  // action.
  MainQueue::shared().advance(0.2);
  EXPECT_EQ(scale(graph), (Size{1, 1})) << "released by itself after 1 s";
  graph.touchEnded(at);
  drain();
  EXPECT_EQ(actions, 0);
  EXPECT_EQ(haptics(), 1u);

  ui::TouchDriver(graph).longPress(require(ui::findIdentifier(graph, "button"), "button"), 0.5);
  // A 0.5 s hold stays under the limit and counts as a tap.
  EXPECT_EQ(actions, 1) << "a press shorter than a second is a tap";
}

TEST_F(ResponsiveButtonTest, StandardStyleOnlyScalesAndCustomOpacityFades) {
  auto faded = std::make_shared<ResponsiveButtonStyle>();
  faded->pressedScale = 0.9;
  faded->pressedOpacity = 0.5;
  // Default style: 0.985 scale with opacity left at 1; the faded style's own 0.9 scale and 0.5
  // opacity must be applied as given.
  for (const auto& [style, scaleValue, opacity] :
       {std::tuple{std::make_shared<ResponsiveButtonStyle>(), 0.985, 1.0},
        std::tuple{faded, 0.9, 0.5}}) {
    ui::ViewGraph graph(button(style), {390, 844}, {});
    graph.touchBegan(centre(graph));
    drain();
    const ui::Node& label = require(ui::findText(graph, "Go"), "label");
    // Both effects are looked up as ancestors of the label, so they wrap the label rather than
    // sitting elsewhere in the tree.
    EXPECT_EQ(require(ui::ancestorOfType(label, "scaleEffect"), "scale").effects.scale,
              (Size{scaleValue, scaleValue}));
    EXPECT_EQ(require(ui::ancestorOfType(label, "opacity"), "opacity").effects.opacity, opacity);
    // Releasing resets the pressed state before the next style is tried.
    graph.touchEnded(centre(graph));
    drain();
  }
}

TEST_F(ResponsiveButtonTest, ReadyMadeStylesFillTheirFrameOrTheirSize) {
  struct Case {
    std::string name;
    PrimitiveButtonStyleBuilder::Builder builder;
    // A case without a size expects the drawn shape to match the label's measured size instead.
    std::optional<Size> expected;  // none: the label's own size
  };
  const Case cases[] = {
      {"filled",
       [](const ui::PrimitiveButtonStyleConfiguration& configuration) {
         return ui::View(ResponsiveButton::filled(configuration,
                                                  Font::systemFont(16, FontWeight::heavy),
                                                  Color::white(), Color(0, 0, 1), 22.5));
       },
       Size{200, 50}},
      {"capsule without size",
       [](const ui::PrimitiveButtonStyleConfiguration& configuration) {
         return ui::View(ResponsiveButton::gradientCapsule(configuration));
       },
       std::nullopt},
      {"capsule with size",
       [](const ui::PrimitiveButtonStyleConfiguration& configuration) {
         return ui::View(ResponsiveButton::gradientCapsule(configuration, Size{120, 40}));
       },
       Size{120, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    actions = 0;
    // The ready-made styles are fed through PrimitiveButtonStyleBuilder, so the builder's view
    // receives the button's configuration and trigger.
    ui::ViewGraph graph(ui::Button(ui::Text("Go"), [this] { ++actions; })
                            .buttonStyle(std::make_shared<PrimitiveButtonStyleBuilder>(c.builder))
                            .frame(200, 50),
                        {390, 844}, {});
    graph.update();
    const ui::Node& drawn = require(ui::findType(graph, "clipShape"), "clip");
    // filled takes the 200×50 frame; gradientCapsule without a size hugs the label; with a size it
    // is 120×40 whatever the frame.
    EXPECT_EQ(drawn.frame.size,
              c.expected.value_or(require(ui::findText(graph, "Go"), "label").frame.size));
    // Tapping the clipped shape must both run the action and play one haptic.
    ui::TouchDriver(graph).tap(drawn);
    EXPECT_EQ(actions, 1) << "the style's trigger runs the button's action";
    EXPECT_EQ(haptics(), 1u);
    // The log is cleared so the next case's count starts from zero.
    HapticLog::shared().clear();
  }
}

TEST_F(ResponsiveButtonTest, PlayOnPressPlaysOnlyWhenAPressStarts) {
  // With false no haptic plays; with true exactly one is recorded.
  playOnPress(false, HapticEvent::selection());
  EXPECT_EQ(haptics(), 0u);
  playOnPress(true, HapticEvent::selection());
  EXPECT_EQ(haptics(), 1u);
  // Once the app's haptics are cleared, a starting press no longer adds a record, so the count
  // stays at 1.
  setAppHaptics(nullptr);
  playOnPress(true, HapticEvent::selection());
  EXPECT_EQ(haptics(), 1u) << "nothing without the app's haptics";
}

}  // namespace
}  // namespace tz

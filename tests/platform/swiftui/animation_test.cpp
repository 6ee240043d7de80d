/*
 * Tests how view changes animate against the main queue's clock. Each test builds a ViewGraph,
 * changes state by a tap or directly, and then compares a node's laid-out values, which are
 * already the new ones, with its presentation values at chosen times on the clock. Redraws are
 * counted through setDidUpdate, and nextDueTime having no value shows that nothing is left to wake
 * the queue. The helper views keep their state in Context, and some pass it out through
 * OuterAndInner so that a test can set it from outside.
 */
#include <functional>
#include <memory>
#include <string>

#include "swiftui/inspection.h"
#include "test_support.h"

namespace tz::ui {
namespace {

using testing::require;

// A box moved 100 points right by its button, inside withAnimation only when an animation is set,
// plus an "arrived" text inserted with an opacity transition.
struct Mover {
  std::optional<Animation> animation;
  View body(Context& context) const {
    auto moved = context.state(false);
    // Copied into a local so that the button's action captures the animation by value.
    auto anim = animation;
    return VStack({View(Color::white())
                       .frame(50, 50)
                       .accessibilityIdentifier("box")
                       .offset(*moved ? 100 : 0, 0),
                   Button("move",
                          [moved, anim] {
                            if (anim) {
                              withAnimation(anim, [&] { moved.set(!*moved); });
                            } else {
                              moved.set(!*moved);
                            }
                          })
                       .accessibilityIdentifier("move"),
                   If(*moved, Text("arrived").transition(Transition::opacity()))});
  }
};

class AnimationTest : public testing::UiTest {};

TEST_F(AnimationTest, ChangesMadeWithAnimationMoveOnTheClock) {
  ViewGraph graph(Mover{Animation::linear(1.0)}, {400, 400}, {});
  int redraws = 0;
  graph.setDidUpdate([&redraws] { ++redraws; });
  const double startX = require(findIdentifier(graph, "box"), "box").frame.minX();
  TouchDriver(graph).tap(require(findIdentifier(graph, "move"), "move"));
  const Node& box = require(findIdentifier(graph, "box"), "box");
  // All presentation times below are measured from the moment of the tap.
  const double now = MainQueue::shared().now();
  // The laid-out frame is the new one at once; the screen follows.
  EXPECT_DOUBLE_EQ(box.frame.minX(), startX + 100);
  EXPECT_DOUBLE_EQ(box.presentationFrame(now).minX(), startX);
  // A quarter of the way through the linear one-second animation, so 100 × 0.25 = 25 points.
  EXPECT_DOUBLE_EQ(box.presentationFrame(now + 0.25).minX(), startX + 25);
  EXPECT_DOUBLE_EQ(box.presentationFrame(now + 2).minX(), startX + 100);
  // An inserted view with a transition fades in.
  const Node& arrived = *ancestorOfType(require(findText(graph, "arrived"), "text"), "Text");
  EXPECT_DOUBLE_EQ(arrived.presentationOpacity(now), 0);
  // The opacity transition runs on the same linear second: halfway is 0.5.
  EXPECT_DOUBLE_EQ(arrived.presentationOpacity(now + 0.5), 0.5);
  // The host is asked to redraw while it runs, and no longer after.
  const int before = redraws;
  MainQueue::shared().advance(0.5);
  // Half a second of a running animation must bring at least 25 redraws.
  EXPECT_GE(redraws - before, 25);
  // This takes the clock past the one-second animation, so it has ended before after is read.
  MainQueue::shared().advance(1.0);
  const int after = redraws;
  MainQueue::shared().advance(1.0);
  EXPECT_EQ(redraws, after);
  EXPECT_FALSE(require(findIdentifier(graph, "box"), "box").isAnimating(MainQueue::shared().now()));
}

// Without withAnimation the presentation frame is the layout frame and no motion track is made.
TEST_F(AnimationTest, ChangesWithoutAnimationJump) {
  ViewGraph graph(Mover{std::nullopt}, {400, 400}, {});
  TouchDriver(graph).tap(require(findIdentifier(graph, "move"), "move"));
  const Node& box = require(findIdentifier(graph, "box"), "box");
  const double now = MainQueue::shared().now();
  EXPECT_EQ(box.presentationFrame(now), box.frame);
  EXPECT_FALSE(box.motion.track.has_value());
}

// The animation applies when the tied value changes, here the state that sets the opacity between
// 0.2 and 1.
TEST_F(AnimationTest, AnAnimationTiedToAValueAnimatesItsSubtreeWhenTheValueChanges) {
  struct Screen {
    View body(Context& context) const {
      auto on = context.state(false);
      return VStack({Text("dim")
                         .accessibilityIdentifier("dim")
                         .opacity(*on ? 1 : 0.2)
                         .animation(Animation::easeIn(0.5), *on),
                     Button("switch", [on] { on.set(!*on); }).accessibilityIdentifier("switch")});
    }
  };
  ViewGraph graph(Screen{}, {400, 400}, {});
  TouchDriver(graph).tap(require(findIdentifier(graph, "switch"), "switch"));
  // The identified node's parent is the opacity node that carries the animated effect.
  const Node& dim = *require(findIdentifier(graph, "dim"), "dim").parent;
  const double now = MainQueue::shared().now();
  EXPECT_EQ(dim.typeName, "opacity");
  // The effect's model value is already 1; only the presentation starts at 0.2.
  EXPECT_DOUBLE_EQ(dim.effects.opacity, 1);
  EXPECT_DOUBLE_EQ(dim.presentationOpacity(now), 0.2);
  // Ease-in at half of the 0.5 seconds gives 0.25 of the change: 0.2 + 0.8 × 0.25 = 0.4.
  EXPECT_NEAR(dim.presentationOpacity(now + 0.25), 0.2 + 0.8 * 0.25, 1e-9)
      << "ease-in: a quarter of the way at half time";
}

TEST_F(AnimationTest, ARemovedViewLeavesByItsTransitionBeforeItGoes) {
  ViewGraph graph(Mover{Animation::linear(1.0)}, {400, 400}, {});
  TouchDriver driver(graph);
  driver.tap(require(findIdentifier(graph, "move"), "move"));
  // Two seconds lets the move and the fade-in finish before the text is removed.
  MainQueue::shared().advance(2);
  const Rect shownAt = require(findText(graph, "arrived"), "arrived").frame;
  driver.tap(require(findIdentifier(graph, "move"), "move"));
  const Node* leaving = findText(graph, "arrived");
  ASSERT_NE(leaving, nullptr) << "still drawn while it fades out";
  const double now = MainQueue::shared().now();
  EXPECT_EQ(leaving->frame, shownAt);
  EXPECT_DOUBLE_EQ(leaving->presentationOpacity(now), 1);
  // A linear one-second fade-out leaves 1 − 0.75 = 0.25 at 0.75 seconds.
  EXPECT_DOUBLE_EQ(leaving->presentationOpacity(now + 0.75), 0.25);
  EXPECT_EQ(graph.hitTest(shownAt.center()), nullptr) << "a leaving view takes no touches";
  // At 0.5 seconds the fade is still running; the extra 0.6 seconds takes it past its end, and
  // only then is the node gone.
  MainQueue::shared().advance(0.5);
  EXPECT_NE(findText(graph, "arrived"), nullptr);
  MainQueue::shared().advance(0.6);
  EXPECT_EQ(findText(graph, "arrived"), nullptr);
  // Without animation it goes at once.
  ViewGraph plain(Mover{std::nullopt}, {400, 400}, {});
  TouchDriver plainDriver(plain);
  plainDriver.tap(require(findIdentifier(plain, "move"), "move"));
  plainDriver.tap(require(findIdentifier(plain, "move"), "move"));
  EXPECT_EQ(findText(plain, "arrived"), nullptr);
}

// onAppear switches the state on, so the tied animation starts as soon as the view is shown: scale
// from 1 to 1.5 and rotation from 0 to π about the top-leading corner.
struct Pulse {
  Animation animation;
  View body(Context& context) const {
    auto on = context.state(false);
    return View(Circle())
        .frame(40, 40)
        .scaleEffect(*on ? 1.5 : 1)
        .rotationEffect(*on ? 3.14159265358979 : 0, UnitPoint::topLeading())
        .accessibilityIdentifier("pulse")
        .animation(animation, *on)
        .onAppear([on] { on.set(true); });
  }
};

TEST_F(AnimationTest, RepeatingAnimationsRunOnTheClockForwardsOrBackAndForth) {
  struct Case {
    const char* name;
    Animation animation;
    // Seconds after the start and the scale then.
    std::vector<std::pair<double, double>> samples;
  };
  const std::vector<Case> cases{
      {"for ever, reversing",
       Animation::linear(1).repeatForever(true),
       {{0.5, 1.25}, {1, 1.5}, {1.5, 1.25}, {2, 1}, {10.25, 1.125}, {11.25, 1.375}}},
      {"for ever, restarting",
       Animation::linear(1).repeatForever(false),
       {{0.5, 1.25}, {1.5, 1.25}, {10.25, 1.125}}},
      {"three times, reversing",
       Animation::linear(1).repeatCountTimes(3),
       {{1.5, 1.25}, {2.5, 1.25}, {4, 1.5}}},
  };
  for (const Case& c : cases) {
    ViewGraph graph(Pulse{c.animation}, {400, 400}, {});
    // Drain runs the onAppear state change, so the animation has started before the nodes are
    // read.
    drain();
    // The identifier sits on the rotation node, so the scale effect is its first child.
    const Node& scaled = *require(findIdentifier(graph, "pulse"), "pulse").children.front();
    const Node& turned = require(findIdentifier(graph, "pulse"), "pulse");
    ASSERT_EQ(scaled.typeName, "scaleEffect") << c.name;
    ASSERT_EQ(turned.typeName, "rotationEffect") << c.name;
    // The model scale is the final one at once; the samples read the animation.
    EXPECT_DOUBLE_EQ(scaled.effects.scale.width, 1.5) << c.name;
    EXPECT_NEAR(turned.effects.rotation, 3.14159265358979, 1e-12);
    EXPECT_EQ(turned.effects.rotationAnchor, UnitPoint::topLeading());
    // The samples are offsets from this start, the clock's time after the drain.
    const double start = MainQueue::shared().now();
    for (const auto& [at, scale] : c.samples) {
      EXPECT_NEAR(scaled.presentationScale(start + at).width, scale, 1e-9) << c.name << " " << at;
      // The rotation runs the same curve: half a turn at full scale.
      EXPECT_NEAR(turned.presentationRotation(start + at), (scale - 1) * 2 * 3.14159265358979, 1e-9)
          << c.name << " " << at;
    }
  }
  // A repeating animation keeps the host redrawing.
  ViewGraph graph(Pulse{Animation::linear(1).repeatForever()}, {400, 400}, {});
  int redraws = 0;
  graph.setDidUpdate([&redraws] { ++redraws; });
  // Thirty seconds in, an endless animation must still bring at least 55 redraws in a second.
  MainQueue::shared().advance(30);
  const int before = redraws;
  MainQueue::shared().advance(1);
  EXPECT_GE(redraws - before, 55);
}

// The pulse of `Pulse`, shown until "hide" is tapped.
struct PulseUntilHidden {
  View body(Context& context) const {
    auto shown = context.state(true);
    return VStack({If(*shown, View(Pulse{Animation::linear(1).repeatForever()}), EmptyView()),
                   Button("hide", [shown] { shown.set(false); }).accessibilityIdentifier("hide")});
  }
};

// An endless pulse keeps the host redrawing until hide removes it from the tree.
TEST_F(AnimationTest, FramesStopWhenAnEndlessAnimationLeavesTheTree) {
  ViewGraph graph(PulseUntilHidden{}, {400, 400}, {});
  int redraws = 0;
  graph.setDidUpdate([&redraws] { ++redraws; });
  MainQueue::shared().advance(2);
  ASSERT_GE(redraws, 100) << "the pulse runs";
  TouchDriver(graph).tap(require(findIdentifier(graph, "hide"), "hide"));
  ASSERT_EQ(findIdentifier(graph, "pulse"), nullptr);
  // One more short step lets the frame that draws the pulse gone come before counting starts.
  MainQueue::shared().advance(0.1);  // the frame that draws it gone
  const int before = redraws;
  MainQueue::shared().advance(2);
  EXPECT_EQ(redraws, before) << "no frames once nothing animates";
  // Removing the endless animation must leave no timer on the main queue.
  EXPECT_FALSE(MainQueue::shared().nextDueTime().has_value()) << "nothing left to wake up for";
}

// The states of a component and of one inside it, set by the test.
struct OuterAndInner {
  // Each body stores its state here on every evaluation, so the test can set it directly.
  std::optional<State<bool>> outer;
  std::optional<State<bool>> inner;
};

// The inner component: a circle its state grows.
struct PulseRow {
  // Shared with HeaderAndPulse, which fills outer while this fills inner.
  std::shared_ptr<OuterAndInner> states;
  View body(Context& context) const {
    auto grown = context.state(false);
    states->inner = grown;
    return View(Circle())
        .frame(40, 40)
        .scaleEffect(*grown ? 1.5 : 1)
        .accessibilityIdentifier("pulse");
  }
};

// A header its state fades, above the pulse.
struct HeaderAndPulse {
  std::shared_ptr<OuterAndInner> states;
  View body(Context& context) const {
    auto faded = context.state(false);
    states->outer = faded;
    return VStack({Text("header").opacity(*faded ? 0.3 : 1).accessibilityIdentifier("header"),
                   View(PulseRow{states})});
  }
};

// Only the change made inside withAnimation animates; the other, made right after it outside,
// jumps to its new value, whether the animated change is the parent's or the child's.
TEST_F(AnimationTest, AnAnimationAppliesToTheChangesMadeInsideItsWithAnimationOnly) {
  struct Case {
    const char* name;
    Animation animation;
    bool animatesPulse;  // else the header's change is the one inside withAnimation
  };
  const std::vector<Case> cases{
      {"for ever, the child's change inside", Animation::linear(1).repeatForever(), true},
      {"a long ease, the child's change inside", Animation::easeInOut(2), true},
      {"for ever, the parent's change inside", Animation::linear(1).repeatForever(), false},
      {"a long ease, the parent's change inside", Animation::easeInOut(2), false},
  };
  for (const Case& c : cases) {
    // A separate MainQueueTestScope for each case.
    MainQueueTestScope queue;
    auto states = std::make_shared<OuterAndInner>();
    ViewGraph graph(HeaderAndPulse{states}, {400, 400}, {});
    drain();
    int redraws = 0;
    graph.setDidUpdate([&redraws] { ++redraws; });
    const std::function<void()> fade = [&] { states->outer->set(true); };
    const std::function<void()> grow = [&] { states->inner->set(true); };
    withAnimation(c.animation, c.animatesPulse ? grow : fade);
    // The other change, made outside withAnimation.
    c.animatesPulse ? fade() : grow();
    drain();
    const double now = MainQueue::shared().now();
    const Node& header = require(findIdentifier(graph, "header"), "header");
    const Node& pulse = require(findIdentifier(graph, "pulse"), "pulse");
    ASSERT_EQ(header.typeName, "opacity") << c.name;
    ASSERT_EQ(pulse.typeName, "scaleEffect") << c.name;
    const Node& still = c.animatesPulse ? header : pulse;
    const Node& moving = c.animatesPulse ? pulse : header;
    // At now the animated node still shows its old value (header 1, pulse 1) while the other
    // already shows its new one (0.3 or 1.5).
    EXPECT_DOUBLE_EQ(header.presentationOpacity(now), c.animatesPulse ? 0.3 : 1) << c.name;
    EXPECT_DOUBLE_EQ(pulse.presentationScale(now).width, c.animatesPulse ? 1 : 1.5) << c.name;
    EXPECT_FALSE(still.isAnimating(now)) << c.name;
    EXPECT_TRUE(moving.isAnimating(now + 0.5)) << c.name;
    // Five seconds passes the two-second ease; only an endless animation is still running.
    MainQueue::shared().advance(5);
    const double later = MainQueue::shared().now();
    EXPECT_FALSE(still.isAnimating(later)) << c.name;
    // The repeatForever cases are told apart here by a repeat count of 0.
    if (c.animation.repeatCount == 0) {
      EXPECT_TRUE(moving.isAnimating(later)) << c.name << ": the endless one goes on";
      continue;
    }
    const int after = redraws;
    MainQueue::shared().advance(2);
    // Once the eased change ends, no redraws or timers remain.
    EXPECT_EQ(redraws, after) << c.name << ": no frames once the animated change ended";
    EXPECT_FALSE(MainQueue::shared().nextDueTime().has_value()) << c.name;
  }
}

// A block its own button grows inside withAnimation, above a line of the
// parent's that the growth moves down.
struct GrowingBlock {
  // The block's own button grows it from 40 to 140 points tall inside a linear one-second
  // withAnimation.
  View body(Context& context) const {
    auto tall = context.state(false);
    return VStack({View(Color::white()).frame(50, *tall ? 140 : 40),
                   Button("grow", [tall] {
                     withAnimation(Animation::linear(1), [&] { tall.set(!*tall); });
                   }).accessibilityIdentifier("grow")});
  }
};

struct BlockAndLine {
  View body(Context&) const {
    return VStack({View(GrowingBlock{}), Text("below").accessibilityIdentifier("below")});
  }
};

// The line below the block follows the growth over the same second instead of jumping to its new
// place.
TEST_F(AnimationTest, ATapWhoseActionAnimatesMovesWhatTheChangeMovesWithIt) {
  ViewGraph graph(BlockAndLine{}, {400, 400}, {});
  const double startY = require(findIdentifier(graph, "below"), "below").frame.minY();
  TouchDriver(graph).tap(require(findIdentifier(graph, "grow"), "grow"));
  const Node& below = require(findIdentifier(graph, "below"), "below");
  const double now = MainQueue::shared().now();
  ASSERT_DOUBLE_EQ(below.frame.minY(), startY + 50) << "the line's place in the new layout";
  // Halfway through the second the line is halfway down: 25 of its 50 points, within one point.
  EXPECT_NEAR(below.presentationFrame(now + 0.5).minY(), startY + 25, 1)
      << "the press beside the animated change does not make the line jump";
  EXPECT_DOUBLE_EQ(below.presentationFrame(now + 2).minY(), startY + 50);
}

// A sheet its state presents, over the pulse.
struct SheetOverPulse {
  // The outer state presents the sheet through its binding, while PulseRow fills inner.
  std::shared_ptr<OuterAndInner> states;
  View body(Context& context) const {
    auto shown = context.state(false);
    states->outer = shown;
    return View(PulseRow{states}).sheet(shown.binding(), [] { return Text("sheet"); });
  }
};

// The pulse grows inside an endless withAnimation; the sheet is presented outside it by setting
// outer directly.
TEST_F(AnimationTest, ASheetPresentedOutsideWithAnimationComesUpByItsOwnAnimation) {
  auto states = std::make_shared<OuterAndInner>();
  ViewGraph graph(SheetOverPulse{states}, {400, 800}, {});
  drain();
  withAnimation(Animation::linear(1).repeatForever(), [&] { states->inner->set(true); });
  states->outer->set(true);
  drain();
  // The presented sheet is drawn as a second layer over the base one.
  ASSERT_EQ(graph.layers().size(), 2u);
  const Node& sheet = *graph.layers().at(1);
  const Node& pulse = require(findIdentifier(graph, "pulse"), "pulse");
  const double now = MainQueue::shared().now();
  EXPECT_TRUE(sheet.isAnimating(now)) << "it comes up";
  // One second on, the sheet has finished coming up, while the pulse it sits over is still
  // animating ten seconds later.
  EXPECT_FALSE(sheet.isAnimating(now + 1)) << "by the sheets' own ease-out, not for ever";
  EXPECT_TRUE(pulse.isAnimating(now + 10));
}

}  // namespace
}  // namespace tz::ui

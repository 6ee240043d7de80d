#include <memory>
#include <string>

#include "swiftui/inspection.h"
#include "test_support.h"

namespace tz::ui {
namespace {

using testing::require;

struct Mover {
  std::optional<Animation> animation;
  View body(Context& context) const {
    auto moved = context.state(false);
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
  const double now = MainQueue::shared().now();
  // The laid-out frame is the new one at once; the screen follows.
  EXPECT_DOUBLE_EQ(box.frame.minX(), startX + 100);
  EXPECT_DOUBLE_EQ(box.presentationFrame(now).minX(), startX);
  EXPECT_DOUBLE_EQ(box.presentationFrame(now + 0.25).minX(), startX + 25);
  EXPECT_DOUBLE_EQ(box.presentationFrame(now + 2).minX(), startX + 100);
  // An inserted view with a transition fades in.
  const Node& arrived = *ancestorOfType(require(findText(graph, "arrived"), "text"), "Text");
  EXPECT_DOUBLE_EQ(arrived.presentationOpacity(now), 0);
  EXPECT_DOUBLE_EQ(arrived.presentationOpacity(now + 0.5), 0.5);
  // The host is asked to redraw while it runs, and no longer after.
  const int before = redraws;
  MainQueue::shared().advance(0.5);
  EXPECT_GE(redraws - before, 25);
  MainQueue::shared().advance(1.0);
  const int after = redraws;
  MainQueue::shared().advance(1.0);
  EXPECT_EQ(redraws, after);
  EXPECT_FALSE(require(findIdentifier(graph, "box"), "box").isAnimating(MainQueue::shared().now()));
}

TEST_F(AnimationTest, ChangesWithoutAnimationJump) {
  ViewGraph graph(Mover{std::nullopt}, {400, 400}, {});
  TouchDriver(graph).tap(require(findIdentifier(graph, "move"), "move"));
  const Node& box = require(findIdentifier(graph, "box"), "box");
  const double now = MainQueue::shared().now();
  EXPECT_EQ(box.presentationFrame(now), box.frame);
  EXPECT_FALSE(box.track.has_value());
}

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
  const Node& dim = *require(findIdentifier(graph, "dim"), "dim").parent;
  const double now = MainQueue::shared().now();
  EXPECT_EQ(dim.typeName, "opacity");
  EXPECT_DOUBLE_EQ(dim.opacity, 1);
  EXPECT_DOUBLE_EQ(dim.presentationOpacity(now), 0.2);
  EXPECT_NEAR(dim.presentationOpacity(now + 0.25), 0.2 + 0.8 * 0.25, 1e-9)
      << "ease-in: a quarter of the way at half time";
}

}  // namespace
}  // namespace tz::ui

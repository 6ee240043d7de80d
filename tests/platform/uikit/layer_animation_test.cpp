/*
 * Checks how CALayer runs CABasicAnimation on its transform, with time driven by stepping
 * MainQueue by hand. The model transform never changes while animations run. presentationTransform
 * is what they show at the queue's current time. Completions fire once: with true at the end, or
 * with false when the animation is removed or replaced. Layers whose animations are kept expose
 * them through animationKeys and animationForKey.
 */
#include "uikit/layer_animation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "uikit/layer.h"
#include "uikit_fixture.h"

namespace tz {
namespace {

class LayerAnimationTest : public testing::UIKitTest {};

// Builds a transform animation that scales x and y from `from` to `to` while z stays at 1.
CABasicAnimation scaleAnimation(double from, double to, double duration) {
  CABasicAnimation animation;
  animation.keyPath = "transform";
  animation.fromValue = CATransform3D::scale(from, from, 1);
  animation.toValue = CATransform3D::scale(to, to, 1);
  animation.duration = duration;
  return animation;
}

// Progress is the elapsed fraction of a duration of 1, passed through the curve. For example,
// linear at 0.25 shows 1 + 0.25 x (2 - 1) = 1.25. The expected values make easeIn map half the
// time to a quarter of the way, and easeOut to three quarters.
TEST_F(LayerAnimationTest, PresentationFollowsTheCurveAndTheModelStaysPut) {
  struct Case {
    UIViewAnimationCurve curve;
    double elapsed;
    double shownScale;
  };
  const std::vector<Case> cases = {
      {UIViewAnimationCurve::linear, 0, 1},        {UIViewAnimationCurve::linear, 0.25, 1.25},
      {UIViewAnimationCurve::linear, 0.75, 1.75},  {UIViewAnimationCurve::easeIn, 0.5, 1.25},
      {UIViewAnimationCurve::easeOut, 0.5, 1.75},  {UIViewAnimationCurve::easeInOut, 0.25, 1.15625},
      {UIViewAnimationCurve::easeInOut, 0.5, 1.5},
  };
  for (const auto& c : cases) {
    // Each case starts the queue from a fresh clock, so the elapsed time is measured from the
    // animation's start.
    MainQueue::resetForTesting();
    auto layer = std::make_shared<CALayer>();
    // The model is scale 3 so that a presentation value taken from the model, rather than from
    // fromValue, would show up.
    layer->transform = CATransform3D::scale(3, 3, 1);
    auto animation = scaleAnimation(1, 2, 1);
    animation.timingFunction = c.curve;
    ASSERT_TRUE(layer->addAnimation(animation, "grow"));
    MainQueue::shared().advance(c.elapsed);
    const CATransform3D shown = layer->presentationTransform();
    SCOPED_TRACE(c.elapsed);
    EXPECT_NEAR(shown.m11, c.shownScale, 1e-12);
    EXPECT_NEAR(shown.m22, c.shownScale, 1e-12);
    EXPECT_DOUBLE_EQ(shown.m33, 1);
    EXPECT_EQ(layer->transform, CATransform3D::scale(3, 3, 1));
  }
}

// The table expects the end value 2 to remain on screen only when the fill covers forwards
// (forwards or both) and the animation stays on the layer. In every other case the model's scale 1
// shows.
TEST_F(LayerAnimationTest, EndStateFollowsFillModeAndRemovalOnCompletion) {
  struct Case {
    CAMediaTimingFillMode fill;
    bool removedOnCompletion;
    double endScale;  // the model is scale 1
    bool keptOnLayer;
  };
  const std::vector<Case> cases = {
      {CAMediaTimingFillMode::removed, true, 1, false},
      {CAMediaTimingFillMode::both, true, 1, false},
      {CAMediaTimingFillMode::removed, false, 1, true},
      {CAMediaTimingFillMode::backwards, false, 1, true},
      {CAMediaTimingFillMode::forwards, false, 2, true},
      {CAMediaTimingFillMode::both, false, 2, true},
  };
  for (const auto& c : cases) {
    MainQueue::resetForTesting();
    // Folds the fill mode and the flag into one traced number: the enum value times 10, plus 1
    // when the animation is removed on completion.
    SCOPED_TRACE(static_cast<int>(c.fill) * 10 + c.removedOnCompletion);
    auto layer = std::make_shared<CALayer>();
    std::vector<bool> completions;
    auto animation = scaleAnimation(1, 2, 0.5);
    animation.fillMode = c.fill;
    animation.isRemovedOnCompletion = c.removedOnCompletion;
    animation.completion = [&](bool finished) { completions.push_back(finished); };
    layer->addAnimation(animation, "grow");
    // The completion must not fire 0.01 before the 0.5 duration, must fire with true exactly at
    // it, and must not fire again however long time runs on.
    MainQueue::shared().advance(0.49);
    EXPECT_TRUE(completions.empty());
    MainQueue::shared().advance(0.01);
    EXPECT_EQ(completions, std::vector<bool>{true});
    MainQueue::shared().advance(5);
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_DOUBLE_EQ(layer->presentationTransform().m11, c.endScale);
    EXPECT_EQ(layer->transform, CATransform3D::identity());
    EXPECT_EQ(layer->animationKeys(),
              c.keptOnLayer ? std::vector<std::string>{"grow"} : std::vector<std::string>{});
  }
}

// Tilt is added first and grow second. Both are listed by key in the order they were added.
TEST_F(LayerAnimationTest, RemovingByKeyStopsItAndCompletesUnfinishedOnce) {
  auto layer = std::make_shared<CALayer>();
  std::vector<std::string> events;
  auto grow = scaleAnimation(1, 2, 1);
  grow.completion = [&](bool finished) { events.push_back(finished ? "grow done" : "grow cut"); };
  auto tilt = scaleAnimation(1, 4, 2);
  tilt.completion = [&](bool finished) { events.push_back(finished ? "tilt done" : "tilt cut"); };
  layer->addAnimation(tilt, "tilt");
  layer->addAnimation(grow, "grow");
  EXPECT_EQ(layer->animationKeys(), (std::vector<std::string>{"tilt", "grow"}));
  MainQueue::shared().advance(0.5);
  // The later animation shows.
  EXPECT_DOUBLE_EQ(layer->presentationTransform().m11, 1.5);

  // Removing completes grow with false at once. Removing an unknown key does nothing and fires
  // nothing.
  layer->removeAnimation("grow");
  layer->removeAnimation("missing");
  EXPECT_EQ(events, std::vector<std::string>{"grow cut"});
  EXPECT_EQ(layer->animationKeys(), std::vector<std::string>{"tilt"});
  EXPECT_FALSE(layer->animationForKey("grow").has_value());
  // Tilt now shows alone: halfway through its 2-second span in linear time, 1 + 3 x 0.25 = 1.75.
  EXPECT_DOUBLE_EQ(layer->presentationTransform().m11, 1.75);

  // The removed one's end never fires; the other one ends on time.
  MainQueue::shared().advance(2);
  EXPECT_EQ(events, (std::vector<std::string>{"grow cut", "tilt done"}));
  // By 2.5 seconds tilt has ended and been dropped, so the identity model shows again.
  EXPECT_EQ(layer->presentationTransform(), CATransform3D::identity());
  EXPECT_TRUE(layer->animationKeys().empty());
}

// Adding under a key that is already in use cuts the old animation synchronously. An animation
// with no values starts from what is on screen and moves toward the model.
TEST_F(LayerAnimationTest, SameKeyReplacesAndRemoveAllCompletesEverything) {
  auto layer = std::make_shared<CALayer>();
  std::vector<std::string> events;
  auto first = scaleAnimation(1, 2, 1);
  first.completion = [&](bool finished) {
    events.push_back(finished ? "first done" : "first cut");
  };
  layer->addAnimation(first, "scale");
  MainQueue::shared().advance(0.5);

  // No start value: it starts from what is on screen, and goes to the model.
  CABasicAnimation second;
  second.keyPath = "transform";
  second.duration = 1;
  second.completion = [&](bool finished) {
    events.push_back(finished ? "second done" : "second cut");
  };
  layer->transform = CATransform3D::scale(0.5, 0.5, 1);
  layer->addAnimation(second, "scale");
  EXPECT_EQ(events, std::vector<std::string>{"first cut"});
  EXPECT_EQ(layer->animationKeys(), std::vector<std::string>{"scale"});
  // At that moment the screen showed first's 1.5, so second starts there and heads for the model's
  // 0.5. Halfway through, 1.5 + (0.5 - 1.5) x 0.5 = 1.0.
  EXPECT_DOUBLE_EQ(layer->presentationTransform().m11, 1.5);
  MainQueue::shared().advance(0.5);
  EXPECT_DOUBLE_EQ(layer->presentationTransform().m11, 1.0);

  auto keyless = scaleAnimation(1, 3, 1);
  keyless.completion = [&](bool finished) {
    events.push_back(finished ? "keyless done" : "keyless cut");
  };
  // An empty key still runs the animation but leaves it out of animationKeys. Even so,
  // removeAllAnimations cuts it.
  layer->addAnimation(keyless, "");
  EXPECT_EQ(layer->animationKeys(), std::vector<std::string>{"scale"});
  layer->addTransition({"fade", 0.3, 0, "fade"});
  layer->removeAllAnimations();
  EXPECT_EQ(events, (std::vector<std::string>{"first cut", "second cut", "keyless cut"}));
  EXPECT_TRUE(layer->transitions().empty());
  // With everything removed, including the transition, the model's 0.5 scale shows.
  EXPECT_EQ(layer->presentationTransform(), CATransform3D::scale(0.5, 0.5, 1));
  MainQueue::shared().advance(2);
  EXPECT_EQ(events.size(), 3u);
}

// A key path other than "transform" is refused, and nothing is stored.
TEST_F(LayerAnimationTest, RefusesOtherKeyPathsAndHandlesZeroDurationAndDestruction) {
  auto layer = std::make_shared<CALayer>();
  auto opacity = scaleAnimation(1, 2, 1);
  opacity.keyPath = "opacity";
  EXPECT_FALSE(layer->addAnimation(opacity, "fade"));
  EXPECT_TRUE(layer->animationKeys().empty());

  // No duration: the end value at once, the completion on the next drain.
  std::vector<bool> completions;
  auto instant = scaleAnimation(1, 2, 0);
  instant.fillMode = CAMediaTimingFillMode::forwards;
  instant.isRemovedOnCompletion = false;
  instant.completion = [&](bool finished) { completions.push_back(finished); };
  layer->addAnimation(instant, "now");
  // A zero duration shows the end value at once. The forwards fill keeps it on screen.
  EXPECT_DOUBLE_EQ(layer->presentationTransform().m11, 2);
  EXPECT_TRUE(completions.empty());
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(completions, std::vector<bool>{true});
  auto stored = layer->animationForKey("now");
  ASSERT_TRUE(stored.has_value());
  // The stored copy has its completion cleared after firing but keeps its values.
  EXPECT_FALSE(stored->completion);
  EXPECT_EQ(stored->toValue, CATransform3D::scale(2, 2, 1));

  // A layer freed mid-animation: its animation's end is dropped silently.
  auto doomed = std::make_shared<CALayer>();
  bool ran = false;
  auto running = scaleAnimation(1, 2, 1);
  running.completion = [&](bool) { ran = true; };
  doomed->addAnimation(running, "grow");
  // Freeing the layer while the animation runs means its completion never runs, even after the end
  // time has passed.
  doomed.reset();
  MainQueue::shared().advance(2);
  EXPECT_FALSE(ran);
}

// affine keeps only the 2D entries: scale 2 and 3 plus the translation 5 and 6 taken from m41 and
// m42. Interpolating halfway from identity averages each entry. For example, (1 + 2) / 2 = 1.5, 5
// / 2 = 2.5, and m33 gives (1 + 4) / 2 = 2.5.
TEST_F(LayerAnimationTest, TransformKeepsItsPlanePartForDrawing) {
  CATransform3D t = CATransform3D::scale(2, 3, 4);
  t.m41 = 5;
  t.m42 = 6;
  EXPECT_EQ(t.affine(), (AffineTransform{2, 0, 0, 3, 5, 6}));
  const CATransform3D half = CATransform3D::identity().interpolated(t, 0.5);
  EXPECT_EQ(half.affine(), (AffineTransform{1.5, 0, 0, 2, 2.5, 3}));
  EXPECT_DOUBLE_EQ(half.m33, 2.5);
}

}  // namespace
}  // namespace tz

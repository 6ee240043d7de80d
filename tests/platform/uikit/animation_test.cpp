/*
 * Drives the animation layer with the main queue's clock: tests change model values inside
 * animation blocks, advance MainQueue::shared() by fixed seconds and compare the interpolated
 * presentation values with the model values, which change at once. The cases cover UIView::animate
 * with a linear curve and completion, constraint changes animated through layoutIfNeeded, spring
 * timing and a delayed spring, UIViewPropertyAnimator pausing, scrubbing, stopping and finishing,
 * and a blur effect frozen at fraction zero.
 */
#include "uikit/animation.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "uikit/view.h"
#include "uikit/visual_effect_view.h"
#include "uikit_fixture.h"

namespace tz {
namespace {

class AnimationTest : public testing::UIKitTest {};

TEST_F(AnimationTest, AnimateChangesTheModelAtOnceAndCompletesOnTheClock) {
  auto view = std::make_shared<UIView>(Rect{0, 0, 100, 100});
  std::vector<bool> completions;
  UIView::animate(
      1.0, 0, UIViewAnimationOptions{UIViewAnimationCurve::linear},
      [&] {
        view->setAlpha(0);
        view->setFrame({100, 0, 100, 100});
      },
      [&](bool finished) { completions.push_back(finished); });
  EXPECT_DOUBLE_EQ(view->alpha(), 0);
  EXPECT_EQ(view->frame(), (Rect{100, 0, 100, 100}));
  EXPECT_DOUBLE_EQ(view->presentationAlpha(), 1);
  // Linear over one second: at 0.25 s alpha has gone from 1 to 0.75 and x from 0 to 25.
  MainQueue::shared().advance(0.25);
  EXPECT_NEAR(view->presentationAlpha(), 0.75, 1e-9);
  EXPECT_NEAR(view->presentationFrame().origin.x, 25, 1e-9);
  EXPECT_TRUE(completions.empty());
  // The remaining 0.75 s ends the animation, calling the completion once with true.
  MainQueue::shared().advance(0.75);
  EXPECT_EQ(completions, std::vector<bool>{true});
  EXPECT_DOUBLE_EQ(view->presentationAlpha(), 0);
  // A finished animation no longer counts as running.
  EXPECT_EQ(animation::runningCount(), 0u);

  // Outside a block nothing animates; without animation inside one neither.
  view->setAlpha(1);
  // Inside an animation block, performWithoutAnimation makes the presentation value jump straight
  // to the new alpha.
  UIView::animate(1.0, [&] { UIView::performWithoutAnimation([&] { view->setAlpha(0.5); }); });
  EXPECT_DOUBLE_EQ(view->presentationAlpha(), 0.5);
}

TEST_F(AnimationTest, ConstraintChangesAnimateThroughLayout) {
  auto root = std::make_shared<UIView>(Rect{0, 0, 300, 300});
  auto box = std::make_shared<UIView>();
  box->setTranslatesAutoresizingMaskIntoConstraints(false);
  root->addSubview(box);
  auto left = box->leftAnchor().constraintEqualTo(root->leftAnchor(), 0);
  NSLayoutConstraint::activate({left, box->topAnchor().constraintEqualTo(root->topAnchor()),
                                box->widthAnchor().constraintEqualToConstant(50),
                                box->heightAnchor().constraintEqualToConstant(50)});
  root->layoutIfNeeded();
  // The constant changes outside the block; only the layout pass inside it animates the frame, so
  // x goes from 0 to 200 over 0.5 s and reaches 100 at 0.25 s.
  left->setConstant(200);
  UIView::animate(0.5, 0, UIViewAnimationOptions{UIViewAnimationCurve::linear},
                  [&] { root->layoutIfNeeded(); });
  EXPECT_DOUBLE_EQ(box->frame().origin.x, 200);
  MainQueue::shared().advance(0.25);
  EXPECT_NEAR(box->presentationFrame().origin.x, 100, 1e-9);
}

TEST_F(AnimationTest, SpringsOvershootAndSettle) {
  auto spring = AnimationTiming::spring(1.0, 0, 0.4);
  double peak = 0;
  // Samples the curve at 101 points; with 0.4 as the last argument it overshoots past 1.05 yet
  // ends at exactly 1, while with 1.0 no sample exceeds 1.
  for (int step = 0; step <= 100; ++step) peak = std::max(peak, spring->curved(step / 100.0));
  EXPECT_GT(peak, 1.05);
  EXPECT_DOUBLE_EQ(spring->curved(1.0), 1);
  auto critical = AnimationTiming::spring(1.0, 0, 1.0);
  for (int step = 0; step <= 100; ++step) EXPECT_LE(critical->curved(step / 100.0), 1 + 1e-12);

  auto view = std::make_shared<UIView>(Rect{0, 0, 10, 10});
  bool done = false;
  // A 10×10 view has centre (5, 5); after 0.1 s the presentation has not moved yet, and after a
  // further 0.5 s the completion has run.
  UIView::animateWithSpring(
      0.5, 0.1, 0.5, 0, {},
      [&] {
        view->setCenter({100, 100});
      },
      [&](bool) { done = true; });
  MainQueue::shared().advance(0.1);
  EXPECT_EQ(view->presentationCenter(), (Point{5, 5}));  // still in its delay
  MainQueue::shared().advance(0.5);
  EXPECT_TRUE(done);
}

TEST_F(AnimationTest, PropertyAnimatorPausesScrubsAndFinishes) {
  auto view = std::make_shared<UIView>(Rect{0, 0, 10, 10});
  auto animator = std::make_shared<UIViewPropertyAnimator>(2.0, UIViewAnimationCurve::linear,
                                                           [&] { view->setAlpha(0); });
  std::vector<UIViewAnimatingPosition> ends;
  animator->addCompletion([&](UIViewAnimatingPosition position) { ends.push_back(position); });
  EXPECT_EQ(animator->state(), UIViewAnimatingState::inactive);
  animator->startAnimation();
  EXPECT_EQ(animator->state(), UIViewAnimatingState::active);
  EXPECT_TRUE(animator->isRunning());
  // 0.5 s of a 2 s animation is a fraction of 0.25; while paused, advancing 5 s leaves alpha at
  // 0.75.
  MainQueue::shared().advance(0.5);
  animator->pauseAnimation();
  EXPECT_NEAR(animator->fractionComplete(), 0.25, 1e-9);
  MainQueue::shared().advance(5);
  EXPECT_NEAR(view->presentationAlpha(), 0.75, 1e-9);  // paused
  // Scrubbing to half moves alpha to 0.5; restarting runs the remaining 1 s and finishes at the
  // end position.
  animator->setFractionComplete(0.5);
  EXPECT_NEAR(view->presentationAlpha(), 0.5, 1e-9);
  animator->startAnimation();
  MainQueue::shared().advance(1.0);
  EXPECT_EQ(ends, std::vector<UIViewAnimatingPosition>{UIViewAnimatingPosition::end});
  EXPECT_DOUBLE_EQ(view->alpha(), 0);

  // Stopped part-way and finished where it stands: the model takes that value.
  view->setAlpha(1);
  auto second = std::make_shared<UIViewPropertyAnimator>(1.0, UIViewAnimationCurve::linear,
                                                         [&] { view->setAlpha(0); });
  second->startAnimation();
  // At 0.4 s of 1 s alpha is 0.6; finishing at the current position makes the model 0.6 and
  // returns the animator to inactive.
  MainQueue::shared().advance(0.4);
  second->stopAnimation(false);
  EXPECT_EQ(second->state(), UIViewAnimatingState::stopped);
  second->finishAnimation(UIViewAnimatingPosition::current);
  EXPECT_NEAR(view->alpha(), 0.6, 1e-9);
  EXPECT_EQ(second->state(), UIViewAnimatingState::inactive);

  // Back to the start.
  auto third = std::make_shared<UIViewPropertyAnimator>(1.0, UIViewAnimationCurve::linear,
                                                        [&] { view->setAlpha(0.1); });
  // Stopped at once and finished at the start, the model keeps its earlier 0.6 instead of taking
  // 0.1.
  third->startAnimation();
  third->stopAnimation(false);
  third->finishAnimation(UIViewAnimatingPosition::start);
  EXPECT_NEAR(view->alpha(), 0.6, 1e-9);
}

TEST_F(AnimationTest, ScrubbingIsLinearUnlessAskedOtherwise) {
  auto view = std::make_shared<UIView>(Rect{0, 0, 10, 10});
  auto animator = std::make_shared<UIViewPropertyAnimator>(1.0, UIViewAnimationCurve::easeIn,
                                                           [&] { view->setAlpha(0); });
  // Scrubbing is linear by default, so half gives alpha 0.5; turning that off applies ease-in, 0.5
  // squared is 0.25 progress, giving alpha 0.75.
  animator->setFractionComplete(0.5);
  EXPECT_NEAR(view->presentationAlpha(), 0.5, 1e-9);
  animator->setScrubsLinearly(false);
  EXPECT_NEAR(view->presentationAlpha(), 0.75, 1e-9);  // ease-in: 0.5 squared
}

// A blur animation frozen at its start leaves the effect view unblurred while
// it keeps its blur effect: the backdrop technique.
TEST_F(AnimationTest, FrozenEffectAnimationShowsNoBlur) {
  auto backdrop = std::make_shared<UIVisualEffectView>();
  // A zero-length animator; the weak capture keeps its animations closure from keeping the effect
  // view alive.
  auto animator = std::make_shared<UIViewPropertyAnimator>(0, UIViewAnimationCurve::linear);
  std::weak_ptr<UIVisualEffectView> weak = backdrop;
  animator->addAnimations([weak] {
    if (auto view = weak.lock()) view->setEffect(UIBlurEffect{});
  });
  // Scrubbed to zero, stopped and finished where it stands: the effect is set on the model, but
  // its strength stays 0.
  animator->setFractionComplete(0);
  animator->stopAnimation(false);
  animator->finishAnimation(UIViewAnimatingPosition::current);
  EXPECT_TRUE(backdrop->effect().has_value());
  EXPECT_DOUBLE_EQ(backdrop->effectStrength(), 0);

  // A view given its effect directly shows it at full strength.
  auto plain = std::make_shared<UIVisualEffectView>(UIBlurEffect{UIBlurEffect::Style::dark});
  EXPECT_DOUBLE_EQ(plain->effectStrength(), 1);
}

}  // namespace
}  // namespace tz

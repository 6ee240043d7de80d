/*
 * Checks animateScale, which animates a CALayer's on-screen scale under the key "transform" while
 * leaving the model transform alone. Time moves only when the test advances the main queue, so
 * values at fixed times can be checked. The animation fills both ways and is not removed on
 * completion, so its end scale stays shown. A new call replaces the running one and starts from
 * the scale currently on screen. A duration of zero jumps straight to the target.
 */
#include "app/images/layer_scale.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dispatch/main_queue.h"

namespace tz {
namespace {

class LayerScaleTest : public ::testing::Test {
 protected:
  // The test scope gives MainQueue::shared() a clock that moves only on advance and runUntilIdle,
  // so presentation values are exact at each step.
  MainQueueTestScope queue_;
};

// For a pure scale transform, m11 is the x scale shown on screen.
double shownScale(const CALayer& layer) { return layer.presentationTransform().m11; }

TEST_F(LayerScaleTest, ScalesOnScreenAndStaysThereWithoutTouchingTheModel) {
  auto layer = std::make_shared<CALayer>();
  animateScale(*layer, 2, 1);
  EXPECT_DOUBLE_EQ(shownScale(*layer), 1);
  MainQueue::shared().advance(0.25);
  // The scale moves linearly: 1 + (2 - 1) x 0.25 / 1 = 1.25.
  EXPECT_DOUBLE_EQ(shownScale(*layer), 1.25);
  EXPECT_DOUBLE_EQ(layer->presentationTransform().m22, 1.25);
  EXPECT_DOUBLE_EQ(layer->presentationTransform().m33, 1);
  // The model transform stays at identity while the presentation changes.
  EXPECT_EQ(layer->transform, CATransform3D::identity());

  MainQueue::shared().advance(10);
  EXPECT_EQ(layer->presentationTransform(), CATransform3D::scale(2, 2, 1));
  EXPECT_EQ(layer->transform, CATransform3D::identity());
  // Only one key is present, so a finished animation is kept rather than removed or stacked.
  EXPECT_EQ(layer->animationKeys(), std::vector<std::string>{"transform"});
  auto animation = layer->animationForKey("transform");
  ASSERT_TRUE(animation.has_value());
  EXPECT_EQ(animation->fillMode, CAMediaTimingFillMode::both);
  EXPECT_FALSE(animation->isRemovedOnCompletion);
}

TEST_F(LayerScaleTest, SecondCallStartsFromTheScaleOnScreen) {
  auto layer = std::make_shared<CALayer>();
  layer->transform = CATransform3D::scale(3, 3, 1);  // the model is not where it starts
  animateScale(*layer, 2, 1);
  // It starts from the model when nothing animates.
  EXPECT_DOUBLE_EQ(shownScale(*layer), 3);
  MainQueue::shared().advance(0.5);
  // From 3 toward 2 over 1 second: 3 + (2 - 3) x 0.5 = 2.5.
  EXPECT_DOUBLE_EQ(shownScale(*layer), 2.5);

  animateScale(*layer, 1, 1);
  // The second call starts at the 2.5 on screen, not at the model's 3 or the first call's target.
  EXPECT_DOUBLE_EQ(shownScale(*layer), 2.5);
  EXPECT_EQ(layer->animationKeys(), std::vector<std::string>{"transform"});
  MainQueue::shared().advance(0.5);
  // 2.5 + (1 - 2.5) x 0.5 / 1 = 1.75.
  EXPECT_DOUBLE_EQ(shownScale(*layer), 1.75);
  // The first one's end time passes without effect.
  MainQueue::shared().advance(0.25);
  // 0.75 into the second animation: 2.5 - 1.5 x 0.75 = 1.375.
  EXPECT_DOUBLE_EQ(shownScale(*layer), 1.375);

  // After the end, a new call starts from the kept end scale.
  MainQueue::shared().advance(1);
  EXPECT_DOUBLE_EQ(shownScale(*layer), 1);
  animateScale(*layer, 1.5, 0.5);
  // The new animation starts from the kept end scale of 1, not from the model's 3.
  EXPECT_DOUBLE_EQ(shownScale(*layer), 1);
  MainQueue::shared().advance(0.25);
  // 1 + (1.5 - 1) x 0.25 / 0.5 = 1.25.
  EXPECT_DOUBLE_EQ(shownScale(*layer), 1.25);
  // Three calls later the model is still the transform the test set.
  EXPECT_EQ(layer->transform, CATransform3D::scale(3, 3, 1));
}

TEST_F(LayerScaleTest, ZeroDurationJumpsToTheScale) {
  auto layer = std::make_shared<CALayer>();
  // A duration of zero shows the target at once, with no queue time passed.
  animateScale(*layer, 0.8, 0);
  EXPECT_DOUBLE_EQ(shownScale(*layer), 0.8);
  MainQueue::shared().runUntilIdle();
  // Draining the queue does not undo the jump, and the model stays at identity.
  EXPECT_DOUBLE_EQ(shownScale(*layer), 0.8);
  EXPECT_EQ(layer->transform, CATransform3D::identity());
}

}  // namespace
}  // namespace tz

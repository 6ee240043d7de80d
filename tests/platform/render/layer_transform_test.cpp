#include <gtest/gtest.h>

#include <memory>

#include "render/view_snapshot.h"
#include "render_fixture.h"
#include "uikit/layer.h"

namespace tz::testing {
namespace {

const Color kRed = Color(1, 0, 0);
const Color kWhite = Color::white();

CABasicAnimation growTo(double scale, double duration) {
  CABasicAnimation animation;
  animation.keyPath = "transform";
  animation.toValue = CATransform3D::scale(scale, scale, 1);
  animation.duration = duration;
  animation.fillMode = CAMediaTimingFillMode::forwards;
  animation.isRemovedOnCompletion = false;
  return animation;
}

// A white 100 x 100 root with a red 20 x 20 square centred on it, as a plain
// sublayer or as a subview; the square's layer scales about its centre.
TEST_F(RenderTest, LayersAreDrawnWithTheTransformShownOnScreen) {
  for (const bool asSubview : {false, true}) {
    SCOPED_TRACE(asSubview ? "subview" : "sublayer");
    MainQueue::resetForTesting();
    auto root = std::make_shared<UIView>(Rect(0, 0, 100, 100));
    root->setBackgroundColor(kWhite);
    std::shared_ptr<CALayer> square;
    if (asSubview) {
      auto child = std::make_shared<UIView>(Rect(40, 40, 20, 20));
      child->setBackgroundColor(kRed);
      root->addSubview(child);
      square = child->layerPointer();
    } else {
      square = std::make_shared<CALayer>();
      square->setFrame(Rect(40, 40, 20, 20));
      square->backgroundColor = kRed;
      root->layer().addSublayer(square);
    }
    // The model transform is not what is drawn while an animation applies.
    square->transform = CATransform3D::scale(0.5, 0.5, 1);
    CABasicAnimation animation = growTo(3, 1);
    animation.fromValue = CATransform3D::identity();
    square->addAnimation(animation, "grow");

    Image before = renderViewToImage(*root, 1);
    EXPECT_TRUE(colorNear(colorAt(before, 41, 50), kRed));
    EXPECT_TRUE(colorNear(colorAt(before, 35, 50), kWhite));

    MainQueue::shared().advance(0.5);  // scale 2: the square covers 30..70
    Image middle = renderViewToImage(*root, 1);
    EXPECT_TRUE(colorNear(colorAt(middle, 31, 50), kRed));
    EXPECT_TRUE(colorNear(colorAt(middle, 50, 68), kRed));
    EXPECT_TRUE(colorNear(colorAt(middle, 28, 50), kWhite));

    MainQueue::shared().advance(1);  // kept at scale 3: 20..80
    Image after = renderViewToImage(*root, 1);
    EXPECT_TRUE(colorNear(colorAt(after, 21, 21), kRed));
    EXPECT_TRUE(colorNear(colorAt(after, 18, 50), kWhite));

    square->removeAnimation("grow");  // back to the model: 45..55
    Image model = renderViewToImage(*root, 1);
    EXPECT_TRUE(colorNear(colorAt(model, 50, 50), kRed));
    EXPECT_TRUE(colorNear(colorAt(model, 43, 50), kWhite));
  }
}

}  // namespace
}  // namespace tz::testing

/*
 * Animates a layer's on-screen transform to a uniform scale, replacing any animation under the
 * same key and holding the end value.
 */
#include "app/images/layer_scale.h"

#include <string>
#include <utility>

namespace tz {

void animateScale(CALayer& layer, double scale, double duration) {
  static const std::string kKey = "transform";
  CABasicAnimation animation;
  animation.keyPath = kKey;
  animation.duration = duration;
  // Starting from the presentation transform lets an interrupted scale continue from what is shown
  // instead of jumping.
  animation.fromValue = layer.presentationTransform();
  animation.toValue = CATransform3D::scale(scale, scale, 1);
  animation.isRemovedOnCompletion = false;
  animation.fillMode = CAMediaTimingFillMode::both;
  layer.removeAnimation(kKey);
  layer.addAnimation(std::move(animation), kKey);
}

}  // namespace tz

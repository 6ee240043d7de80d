#pragma once

#include <functional>
#include <optional>
#include <string>

#include "graphics/geometry.h"
#include "uikit/animation.h"

namespace tz {

// A 4 by 4 layer transform; points are row vectors (p' = p * M), so m41 and
// m42 are the translation.
struct CATransform3D {
  double m11 = 1, m12 = 0, m13 = 0, m14 = 0;
  double m21 = 0, m22 = 1, m23 = 0, m24 = 0;
  double m31 = 0, m32 = 0, m33 = 1, m34 = 0;
  double m41 = 0, m42 = 0, m43 = 0, m44 = 1;

  static constexpr CATransform3D identity() { return {}; }
  static constexpr CATransform3D scale(double sx, double sy, double sz) {
    CATransform3D t;
    t.m11 = sx;
    t.m22 = sy;
    t.m33 = sz;
    return t;
  }
  // The part acting on the plane, without depth and perspective.
  constexpr AffineTransform affine() const { return {m11, m12, m21, m22, m41, m42}; }
  // Element by element, which is exact between scales and translations.
  CATransform3D interpolated(const CATransform3D& to, double fraction) const;

  friend constexpr bool operator==(const CATransform3D&, const CATransform3D&) = default;
};

// What a layer shows outside its animation's active time: `forwards` keeps
// the end value after the end (while the animation stays on the layer),
// `backwards` the start value before the start, `both` does both.
enum class CAMediaTimingFillMode { removed, forwards, backwards, both };

// An animation of one layer property between two values, on the main queue's
// clock. The model value of the property is left alone.
struct CABasicAnimation {
  std::string keyPath;                     // only "transform" is animatable
  std::optional<CATransform3D> fromValue;  // none: what the layer shows when added
  std::optional<CATransform3D> toValue;    // none: the layer's model value
  double duration = 0;                     // not positive: ends at once
  UIViewAnimationCurve timingFunction = UIViewAnimationCurve::linear;
  CAMediaTimingFillMode fillMode = CAMediaTimingFillMode::removed;
  bool isRemovedOnCompletion = true;
  // Runs once: true when the animation reached its end, false when it was
  // removed (or replaced) before.
  std::function<void(bool finished)> completion;
};

}  // namespace tz

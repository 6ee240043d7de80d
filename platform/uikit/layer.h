#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/option_set.h"
#include "graphics/color.h"
#include "graphics/geometry.h"
#include "graphics/path.h"
#include "uikit/bezier_path.h"
#include "uikit/layer_animation.h"

namespace tz {

// The corners of a layer, combined as a set; the minimum y is the top. The
// bits are those of the same corners of a rectangle.
struct CACornerMask : OptionSet<CACornerMask, std::uint8_t> {
  static constexpr CACornerMask layerMinXMinYCorner() { return {UIRectCorner::topLeft().bits}; }
  static constexpr CACornerMask layerMaxXMinYCorner() { return {UIRectCorner::topRight().bits}; }
  static constexpr CACornerMask layerMinXMaxYCorner() { return {UIRectCorner::bottomLeft().bits}; }
  static constexpr CACornerMask layerMaxXMaxYCorner() { return {UIRectCorner::bottomRight().bits}; }
  static constexpr CACornerMask all() { return {UIRectCorner::all().bits}; }
};

// A drawing layer: geometry, sublayers and the styling a renderer draws
// (background, corners, border, shadow). A view's own layer mirrors the
// view's geometry.
class CALayer : public std::enable_shared_from_this<CALayer> {
 public:
  CALayer() = default;
  CALayer(const CALayer&) = delete;
  CALayer& operator=(const CALayer&) = delete;
  // Drops running animations without running their completions.
  virtual ~CALayer();

  Rect bounds;
  Point position;  // of the anchor point (the centre) in the superlayer
  double opacity = 1;
  bool isHidden = false;
  std::optional<Color> backgroundColor;
  double cornerRadius = 0;
  // The corners cornerRadius rounds; the others stay square.
  CACornerMask maskedCorners = CACornerMask::all();
  bool masksToBounds = false;
  double borderWidth = 0;
  Color borderColor = Color::black();
  std::optional<Color> shadowColor;  // none reads as opaque black when drawn
  double shadowOpacity = 0;
  Size shadowOffset{0, -3};
  double shadowRadius = 3;
  std::string name;
  // The model transform, about the anchor point (the centre).
  CATransform3D transform;

  Rect frame() const;
  void setFrame(const Rect& frame);

  // `rect` with the masked corners rounded by `radius` (at most half its
  // shorter side): the outline of the bounds, or of a border inside them.
  Path cornerPath(const Rect& rect, double radius) const;

  // A transition a renderer plays over the layer's next contents ("fade").
  struct Transition {
    std::string type;
    double duration = 0;
    double beginTime = 0;  // on the main queue's clock
    std::string key;
  };
  // A transition under a key replaces the one with the same key; without a
  // key it is added.
  void addTransition(Transition transition);
  const std::vector<Transition>& transitions() const { return transitions_; }

  // Adds a copy of the animation under `key`: one under the same key is
  // removed first; without a key it is only reachable through
  // removeAllAnimations. Returns false (adding nothing) for a key path the
  // layer cannot animate.
  bool addAnimation(CABasicAnimation animation, const std::string& key);
  // Removing an animation before its end runs its completion with false.
  void removeAnimation(const std::string& key);
  // Also drops the transitions.
  void removeAllAnimations();
  // The keys of the animations on the layer, in the order they were added.
  std::vector<std::string> animationKeys() const;
  // A copy of the animation under `key`, its completion left out.
  std::optional<CABasicAnimation> animationForKey(const std::string& key) const;

  // The transform shown on screen now: the last animation's value where
  // one applies, else the model transform.
  CATransform3D presentationTransform() const;
  // True while an animation on the layer is on its way (not yet ended).
  bool isAnimating() const;
  // Layer animations on their way now, in every layer.
  static std::size_t runningAnimationCount();

  const std::vector<std::shared_ptr<CALayer>>& sublayers() const { return sublayers_; }
  std::shared_ptr<CALayer> superlayer() const { return superlayer_.lock(); }
  void addSublayer(const std::shared_ptr<CALayer>& layer);
  void removeFromSuperlayer();

 private:
  std::vector<std::shared_ptr<CALayer>> sublayers_;
  std::vector<Transition> transitions_;
  struct RunningAnimation;
  std::vector<std::shared_ptr<RunningAnimation>> animations_;
  std::weak_ptr<CALayer> superlayer_;
};

}  // namespace tz

/*
 * Runs transform animations on the main queue's clock and works out what they show. Each added
 * animation becomes a RunningAnimation, held both by the layer's list and by the scheduled work
 * that ends it. Ending it or removing it early runs its completion at most once and updates a
 * counter shared by all layers. presentationTransform walks the list in added order, so the last
 * applicable animation decides what is shown.
 */
#include "uikit/layer_animation.h"

#include <algorithm>
#include <utility>

#include "dispatch/main_queue.h"
#include "uikit/layer.h"

namespace tz {

namespace {

constexpr const char* kTransformKeyPath = "transform";

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// There is one count for all layers: each RunningAnimation adds one when built and takes it back
// once, through markEnded.
std::size_t& runningLayerAnimations() {
  static std::size_t count = 0;
  return count;
}

bool fillsForwards(CAMediaTimingFillMode mode) {
  return mode == CAMediaTimingFillMode::forwards || mode == CAMediaTimingFillMode::both;
}

}  // namespace

CATransform3D CATransform3D::interpolated(const CATransform3D& to, double t) const {
  // Example: from identity to scale(2, 2, 1) at t = 0.25 gives m11 = m22 = 1.25 and leaves the
  // other entries unchanged.
  return {lerp(m11, to.m11, t), lerp(m12, to.m12, t), lerp(m13, to.m13, t), lerp(m14, to.m14, t),
          lerp(m21, to.m21, t), lerp(m22, to.m22, t), lerp(m23, to.m23, t), lerp(m24, to.m24, t),
          lerp(m31, to.m31, t), lerp(m32, to.m32, t), lerp(m33, to.m33, t), lerp(m34, to.m34, t),
          lerp(m41, to.m41, t), lerp(m42, to.m42, t), lerp(m43, to.m43, t), lerp(m44, to.m44, t)};
}

// One animation on a layer. The work that ends it holds it, not the layer.
struct CALayer::RunningAnimation {
  std::string key;
  CABasicAnimation animation;
  CATransform3D from;
  std::shared_ptr<AnimationTiming> timing;
  ScheduledWork endWork;
  bool ended = false;

  RunningAnimation() { ++runningLayerAnimations(); }
  ~RunningAnimation() { markEnded(); }
  RunningAnimation(const RunningAnimation&) = delete;
  RunningAnimation& operator=(const RunningAnimation&) = delete;

  // Still on the layer: running, or ended and kept.
  bool isAttached() const { return !(ended && animation.isRemovedOnCompletion); }

  void markEnded() {
    if (ended) return;
    ended = true;
    --runningLayerAnimations();
  }

  void end() {
    markEnded();
    // The completion is cleared before it runs, so nothing it triggers can call it a second time.
    if (auto completion = std::exchange(animation.completion, nullptr)) completion(true);
  }

  // Taken off before its end: it stops, and a completion not yet called hears
  // that it did not finish.
  void removeEarly() {
    // Cancelled first, so the scheduled end cannot fire after the removal. An animation that
    // already ended keeps its earlier report of true.
    endWork.cancel();
    if (ended) return;
    markEnded();
    if (auto completion = std::exchange(animation.completion, nullptr)) completion(false);
  }
};

CALayer::~CALayer() {
  for (const auto& running : animations_) {
    // Cancelling keeps the scheduled work, which still holds the animation, from ending it after
    // the layer is gone.
    running->endWork.cancel();
    running->markEnded();
  }
}

bool CALayer::isAnimating() const {
  return std::any_of(animations_.begin(), animations_.end(),
                     [](const auto& running) { return !running->ended; });
}

std::size_t CALayer::runningAnimationCount() { return runningLayerAnimations(); }

bool CALayer::addAnimation(CABasicAnimation animation, const std::string& key) {
  if (animation.keyPath != kTransformKeyPath) return false;
  auto running = std::make_shared<RunningAnimation>();
  // Read before the same key is removed, so a replacement starts from what the replaced animation
  // shows at this moment.
  running->from = animation.fromValue.value_or(presentationTransform());
  running->key = key;
  running->timing =
      std::make_shared<AnimationTiming>(animation.duration, 0, animation.timingFunction);
  if (!key.empty()) removeAnimation(key);
  // Prunes ended animations that are removed on completion; ended ones kept for a fill stay in the
  // list.
  std::erase_if(animations_, [](const auto& r) { return !r->isAttached(); });
  running->animation = std::move(animation);
  running->timing->start(0);
  running->endWork =
      MainQueue::shared().asyncAfter(running->timing->duration(), [running] { running->end(); });
  animations_.push_back(running);
  return true;
}

void CALayer::removeAnimation(const std::string& key) {
  std::vector<std::shared_ptr<RunningAnimation>> removed;
  // The stable partition keeps the order of the remaining animations, which presentationTransform
  // depends on. Completions run only after the list is trimmed.
  auto keep = std::stable_partition(animations_.begin(), animations_.end(), [&](const auto& r) {
    return !(r->isAttached() && r->key == key);
  });
  removed.assign(keep, animations_.end());
  animations_.erase(keep, animations_.end());
  for (const auto& running : removed) running->removeEarly();
}

void CALayer::removeAllAnimations() {
  transitions_.clear();
  // Completions may add new animations: they run once the list is empty.
  auto removed = std::move(animations_);
  animations_.clear();
  for (const auto& running : removed) running->removeEarly();
}

std::vector<std::string> CALayer::animationKeys() const {
  std::vector<std::string> keys;
  for (const auto& running : animations_) {
    if (running->isAttached() && !running->key.empty()) keys.push_back(running->key);
  }
  return keys;
}

std::optional<CABasicAnimation> CALayer::animationForKey(const std::string& key) const {
  if (key.empty()) return std::nullopt;
  for (const auto& running : animations_) {
    if (running->isAttached() && running->key == key) {
      CABasicAnimation copy = running->animation;
      // Callers get only the settings; the completion stays with the running animation.
      copy.completion = nullptr;
      return copy;
    }
  }
  return std::nullopt;
}

CATransform3D CALayer::presentationTransform() const {
  CATransform3D shown = transform;
  for (const auto& running : animations_) {
    if (!running->isAttached()) continue;
    const CATransform3D to = running->animation.toValue.value_or(transform);
    if (!running->ended) {
      // Example: from identity to a toValue of scale(3, 3, 1) at progress 0.5 shows scale 2.
      // Without a toValue, the animation heads to the model transform.
      shown = running->from.interpolated(to, running->timing->progress());
    } else if (fillsForwards(running->animation.fillMode)) {
      // An ended animation that is still attached shows its end value only when it fills forwards;
      // otherwise the value from earlier entries stays.
      shown = to;
    }
  }
  return shown;
}

}  // namespace tz

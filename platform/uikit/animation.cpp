/*
 * Records changes to animatable properties made inside animation blocks and plays them back
 * against the main queue's clock. Animatable setters call record, which appends to the innermost
 * open capture list. capture stamps every record from its block with one shared AnimationTiming,
 * and add moves the results into the running registry that presentationValue reads.
 * AnimationTiming turns clock time into a linear fraction with delay, pause, scrubbing and
 * reversal, and curved maps it through an easing curve or a damped spring. UIViewPropertyAnimator
 * captures its blocks when first activated, schedules its own end, and in finish removes its
 * running animations and writes the final model values with capture switched off.
 */
#include "uikit/animation.h"

#include <algorithm>
#include <cmath>

#include "dispatch/weak_guard.h"

namespace tz {

namespace {

double now() { return MainQueue::shared().now(); }

double lerp(double a, double b, double t) { return a + (b - a) * t; }

struct Registry {
  // Animations shown now; add keeps at most one entry per target and key.
  std::vector<PropertyAnimation> running;
  // A stack of open capture lists; record writes only to the innermost, last one.
  std::vector<std::vector<PropertyAnimation>*> captures;
  // Nesting depth of withoutCapture; capturing is off while it is above zero.
  int suppressed = 0;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

double bezierEase(double t, UIViewAnimationCurve curve) {
  switch (curve) {
    case UIViewAnimationCurve::linear:
      return t;
    case UIViewAnimationCurve::easeIn:
      return t * t;
    case UIViewAnimationCurve::easeOut:
      return 1 - (1 - t) * (1 - t);
    case UIViewAnimationCurve::easeInOut:
      // Smoothstep: 0.25 maps to 0.15625 and 0.5 to 0.5, symmetric about the middle.
      return t * t * (3 - 2 * t);
  }
  return t;
}

}  // namespace

// Negative durations and delays become zero.
AnimationTiming::AnimationTiming(double duration, double delay, UIViewAnimationCurve curve)
    : duration_(std::max(0.0, duration)), delay_(std::max(0.0, delay)), curve_(curve) {}

std::shared_ptr<AnimationTiming> AnimationTiming::spring(double duration, double delay,
                                                         double dampingRatio) {
  auto timing = std::make_shared<AnimationTiming>(duration, delay, UIViewAnimationCurve::linear);
  // Once damping_ is set the curve passed above is never used; a ratio outside 0.01..1 is clamped.
  timing->damping_ = std::clamp(dampingRatio, 0.01, 1.0);
  return timing;
}

void AnimationTiming::start(double delay) {
  resumeTime_ = now();
  // The delay from construction is folded into the first start only; clearing delay_ keeps later
  // starts, after a pause or a reversal, from waiting for it again.
  startDelay_ = std::max(0.0, delay) + delay_;
  delay_ = 0;
  paused_ = false;
}

double AnimationTiming::fraction() const {
  if (paused_) return pausedFraction_;
  double elapsed = std::max(0.0, now() - resumeTime_ - startDelay_);
  if (duration_ <= 0) return reversed ? 0.0 : 1.0;
  double moved = elapsed / duration_;
  // Motion is measured from the fraction frozen at the last pause: with a duration of 2, paused at
  // 0.25 and resumed 1 second ago, this gives 0.25 + 0.5 = 0.75 forward and clamps to 0 reversed.
  return std::clamp(reversed ? pausedFraction_ - moved : pausedFraction_ + moved, 0.0, 1.0);
}

void AnimationTiming::pause() {
  pausedFraction_ = fraction();
  paused_ = true;
}

void AnimationTiming::setFraction(double fraction) {
  pausedFraction_ = std::clamp(fraction, 0.0, 1.0);
  paused_ = true;
}

double AnimationTiming::curved(double t) const {
  if (!damping_) return bezierEase(t, curve_);
  if (t >= 1) return 1;
  // A damped spring that settles to within 0.1% by the end of the duration.
  double zeta = *damping_;
  // Since zeta times omega is ln 1000, the envelope exp(-zeta·omega·t) falls to 1/1000 at t = 1; t
  // is the fraction, so the spring runs in normalised time. A ratio of 0.5 gives omega of about
  // 13.8.
  double omega = std::log(1000.0) / zeta;
  if (zeta >= 1) return 1 - std::exp(-omega * t) * (1 + omega * t);
  // Below critical damping the spring oscillates at omega·sqrt(1 − zeta²), about 11.96 for a ratio
  // of 0.5, and may pass 1.
  double damped = omega * std::sqrt(1 - zeta * zeta);
  return 1 - std::exp(-zeta * omega * t) *
                 (std::cos(damped * t) + zeta * omega / damped * std::sin(damped * t));
}

double AnimationTiming::progress() const {
  if (paused_ && scrubsLinearly) return fraction();
  return curved(fraction());
}

AnimatableValue interpolate(const AnimatableValue& from, const AnimatableValue& to, double t) {
  // Values of different types are not blended: the start value holds until t reaches 1, then the
  // end value shows.
  if (from.index() != to.index()) return t < 1 ? from : to;
  return std::visit(
      [&](const auto& a) -> AnimatableValue {
        using T = std::decay_t<decltype(a)>;
        const T& b = std::get<T>(to);
        // Blending is linear, so a spring's progress above 1 carries past the end: 0 to 100 at t =
        // 1.05 gives 105.
        if constexpr (std::is_same_v<T, double>) {
          return lerp(a, b, t);
        } else if constexpr (std::is_same_v<T, Point>) {
          return Point{lerp(a.x, b.x, t), lerp(a.y, b.y, t)};
        } else if constexpr (std::is_same_v<T, Rect>) {
          return Rect{lerp(a.origin.x, b.origin.x, t), lerp(a.origin.y, b.origin.y, t),
                      lerp(a.size.width, b.size.width, t), lerp(a.size.height, b.size.height, t)};
        } else if constexpr (std::is_same_v<T, AffineTransform>) {
          return AffineTransform{lerp(a.a, b.a, t), lerp(a.b, b.b, t),   lerp(a.c, b.c, t),
                                 lerp(a.d, b.d, t), lerp(a.tx, b.tx, t), lerp(a.ty, b.ty, t)};
        } else {
          return Color(lerp(a.red(), b.red(), t), lerp(a.green(), b.green(), t),
                       lerp(a.blue(), b.blue(), t), lerp(a.alpha(), b.alpha(), t));
        }
      },
      from);
}

namespace animation {

bool isCapturing() {
  auto& r = registry();
  return !r.captures.empty() && r.suppressed == 0;
}

void record(std::weak_ptr<void> target, std::string key, AnimatableValue from, AnimatableValue to,
            std::function<void(const AnimatableValue&)> setModel) {
  if (!isCapturing()) return;
  auto& list = *registry().captures.back();
  for (auto& existing : list) {
    // Two weak pointers share an owner when neither orders before the other. A second change keeps
    // the first from value, so x set from 0 to 50 and then to 80 in one block gives one animation,
    // 0 to 80.
    if (!existing.target.owner_before(target) && !target.owner_before(existing.target) &&
        existing.key == key) {
      existing.to = std::move(to);  // a second change in the same block moves the target
      return;
    }
  }
  list.push_back(PropertyAnimation{std::move(target), std::move(key), std::move(from),
                                   std::move(to), std::move(setModel), nullptr});
}

std::vector<PropertyAnimation> capture(const std::shared_ptr<AnimationTiming>& timing,
                                       const std::function<void()>& body) {
  std::vector<PropertyAnimation> captured;
  auto& r = registry();
  int suppressed = r.suppressed;
  // Suppression is reset so a capture started inside withoutCapture still records; the saved depth
  // and the stack are restored on both exits, before any exception is rethrown.
  r.suppressed = 0;
  r.captures.push_back(&captured);
  try {
    if (body) body();
  } catch (...) {
    r.captures.pop_back();
    r.suppressed = suppressed;
    throw;
  }
  r.captures.pop_back();
  r.suppressed = suppressed;
  // Timing is stamped only after the block ends, so records carry none while being captured.
  for (auto& animation : captured) animation.timing = timing;
  return captured;
}

void withoutCapture(const std::function<void()>& body) {
  auto& r = registry();
  ++r.suppressed;
  try {
    if (body) body();
  } catch (...) {
    --r.suppressed;
    throw;
  }
  --r.suppressed;
}

void add(const std::vector<PropertyAnimation>& animations) {
  auto& running = registry().running;
  for (const auto& animation : animations) {
    // A newer animation of the same property takes over.
    running.erase(std::remove_if(running.begin(), running.end(),
                                 [&](const PropertyAnimation& old) {
                                   return old.target.lock() == animation.target.lock() &&
                                          old.key == animation.key;
                                 }),
                  running.end());
    running.push_back(animation);
  }
}

void remove(const std::shared_ptr<AnimationTiming>& timing) {
  auto& running = registry().running;
  running.erase(std::remove_if(running.begin(), running.end(),
                               [&](const PropertyAnimation& animation) {
                                 // Besides this timing's animations, the sweep drops any animation
                                 // whose target has gone, whatever its timing.
                                 return animation.timing == timing || animation.target.expired();
                               }),
                running.end());
}

std::optional<AnimatableValue> presentationValue(const void* target, const std::string& key) {
  for (const auto& animation : registry().running) {
    auto owner = animation.target.lock();
    if (owner.get() != target || animation.key != key) continue;
    // Its timing's progress may be above 1 for a spring.
    return interpolate(animation.from, animation.to, animation.timing->progress());
  }
  return std::nullopt;
}

std::size_t runningCount() { return registry().running.size(); }

bool isAnimating(const void* target) {
  for (const auto& animation : registry().running) {
    if (animation.target.lock().get() == target) return true;
  }
  return false;
}

}  // namespace animation

// The property animator.

UIViewPropertyAnimator::UIViewPropertyAnimator(double duration, UIViewAnimationCurve curve,
                                               Animations animations)
    : timing_(std::make_shared<AnimationTiming>(duration, 0, curve)) {
  // The block is only stored; it is captured when the animator activates.
  if (animations) pending_.push_back(std::move(animations));
}

UIViewPropertyAnimator::UIViewPropertyAnimator(double duration, double dampingRatio,
                                               Animations animations)
    : timing_(AnimationTiming::spring(duration, 0, dampingRatio)) {
  if (animations) pending_.push_back(std::move(animations));
}

UIViewPropertyAnimator::~UIViewPropertyAnimator() {
  // Removing the timing's animations stops the views showing this animator's motion once it is
  // destroyed.
  endWork_.cancel();
  animation::remove(timing_);
}

void UIViewPropertyAnimator::addAnimations(Animations animations) {
  if (!animations) return;
  if (state_ == UIViewAnimatingState::active) {
    // Joins the running animation from where the views are now.
    auto captured = animation::capture(timing_, animations);
    animation::add(captured);
    animations_.insert(animations_.end(), captured.begin(), captured.end());
  } else {
    pending_.push_back(std::move(animations));
  }
}

void UIViewPropertyAnimator::addCompletion(Completion completion) {
  if (completion) completions_.push_back(std::move(completion));
}

void UIViewPropertyAnimator::activate() {
  // Activation happens only from inactive; finish returns the animator there.
  if (state_ != UIViewAnimatingState::inactive) return;
  state_ = UIViewAnimatingState::active;
  auto blocks = std::move(pending_);
  pending_.clear();
  for (const auto& block : blocks) {
    auto captured = animation::capture(timing_, block);
    animations_.insert(animations_.end(), captured.begin(), captured.end());
  }
  // All captured animations enter the registry together, replacing any running animation of the
  // same properties.
  animation::add(animations_);
}

void UIViewPropertyAnimator::startAnimation(double afterDelay) {
  if (state_ == UIViewAnimatingState::stopped) return;
  activate();
  timing_->start(afterDelay);
  running_ = true;
  endWork_.cancel();
  // The end is scheduled for the time left in the current direction: with a duration of 2 at
  // fraction 0.25, that is 1.5 seconds forward or 0.5 reversed, plus afterDelay.
  double remaining = timing_->reversed ? timing_->fraction() : 1 - timing_->fraction();
  endWork_ = MainQueue::shared().asyncAfter(afterDelay + remaining * timing_->duration(),
                                            guardWeak(*this, [](UIViewPropertyAnimator& self) {
                                              self.finish(self.timing_->reversed
                                                              ? UIViewAnimatingPosition::start
                                                              : UIViewAnimatingPosition::end,
                                                          true);
                                            }));
}

void UIViewPropertyAnimator::pauseAnimation() {
  if (state_ == UIViewAnimatingState::stopped) return;
  // Pausing an inactive animator still activates it, so its blocks are captured and shown frozen
  // at the current fraction.
  activate();
  timing_->pause();
  running_ = false;
  endWork_.cancel();
}

double UIViewPropertyAnimator::fractionComplete() const { return timing_->fraction(); }

void UIViewPropertyAnimator::setFractionComplete(double fraction) {
  if (state_ == UIViewAnimatingState::stopped) return;
  activate();
  running_ = false;
  endWork_.cancel();
  timing_->setFraction(fraction);
}

void UIViewPropertyAnimator::setReversed(bool reversed) {
  if (timing_->reversed == reversed) return;
  bool wasRunning = running_;
  // Pausing folds the time run so far into the frozen fraction, so after the flip the motion turns
  // back from where it is: running at 0.6, it returns to 0 over 0.6 of the duration.
  if (wasRunning) timing_->pause();
  timing_->reversed = reversed;
  if (wasRunning) {
    running_ = false;
    startAnimation();
  }
}

void UIViewPropertyAnimator::stopAnimation(bool withoutFinishing) {
  if (state_ != UIViewAnimatingState::active) return;
  timing_->pause();
  running_ = false;
  endWork_.cancel();
  if (withoutFinishing) {
    finish(UIViewAnimatingPosition::current, false);
  } else {
    // The animations stay in the registry at the frozen fraction until finishAnimation.
    state_ = UIViewAnimatingState::stopped;
  }
}

void UIViewPropertyAnimator::finishAnimation(UIViewAnimatingPosition position) {
  if (state_ != UIViewAnimatingState::stopped) return;
  finish(position, true);
}

void UIViewPropertyAnimator::finish(UIViewAnimatingPosition position, bool callCompletions) {
  endWork_.cancel();
  // Progress is read before the running entries are removed.
  double progress = timing_->progress();
  auto animations = std::move(animations_);
  animations_.clear();
  animation::remove(timing_);
  // Capture is off so these model writes are not recorded by any block being captured around this
  // call.
  animation::withoutCapture([&] {
    for (const auto& animation : animations) {
      if (animation.target.expired() || !animation.setModel) continue;
      switch (position) {
        case UIViewAnimatingPosition::start:
          animation.setModel(animation.from);
          break;
        case UIViewAnimatingPosition::end:
          animation.setModel(animation.to);
          break;
        case UIViewAnimatingPosition::current:
          // The current position uses the curved progress, so a spring past 1 writes the overshot
          // value.
          animation.setModel(interpolate(animation.from, animation.to, progress));
          break;
      }
    }
  });
  state_ = UIViewAnimatingState::inactive;
  running_ = false;
  // This strong reference keeps the animator alive through its completions, even if one of them
  // drops the last other owner.
  auto keep = weakOf(*this).lock();
  if (!callCompletions) return;
  // The completions are copied so ones added during the callbacks do not disturb this loop.
  auto completions = completions_;
  for (const auto& completion : completions) completion(position);
}

}  // namespace tz

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "dispatch/main_queue.h"
#include "graphics/color.h"
#include "graphics/geometry.h"

namespace tz {

enum class UIViewAnimationCurve { easeInOut, easeIn, easeOut, linear };

struct UIViewAnimationOptions {
  UIViewAnimationCurve curve = UIViewAnimationCurve::easeInOut;
  bool allowUserInteraction = false;
  bool beginFromCurrentState = false;
};

enum class UIViewAnimatingPosition { end, start, current };
enum class UIViewAnimatingState { inactive, active, stopped };

using AnimatableValue = std::variant<double, Point, Rect, AffineTransform, Color>;

// The timing of one animation on the main queue's clock: a delay, a duration
// and a curve (or a spring), with pausing and scrubbing.
class AnimationTiming {
 public:
  AnimationTiming(double duration, double delay, UIViewAnimationCurve curve);
  static std::shared_ptr<AnimationTiming> spring(double duration, double delay,
                                                 double dampingRatio);

  double duration() const { return duration_; }
  // Linear progress 0..1 at the queue's current time.
  double fraction() const;
  // Progress through the curve; a spring may overshoot 1 on the way.
  double progress() const;
  double curved(double fraction) const;

  void start(double delay);
  void pause();
  void setFraction(double fraction);
  bool isPaused() const { return paused_; }
  bool reversed = false;
  // While paused (scrubbed), progress follows the fraction without the curve.
  bool scrubsLinearly = true;

 private:
  double duration_;
  double delay_;
  UIViewAnimationCurve curve_;
  std::optional<double> damping_;
  double resumeTime_ = 0;
  double startDelay_ = 0;
  bool paused_ = true;
  double pausedFraction_ = 0;
};

// A property change captured inside an animation block.
struct PropertyAnimation {
  std::weak_ptr<void> target;
  std::string key;
  AnimatableValue from;
  AnimatableValue to;
  // Writes a model value without capturing it again.
  std::function<void(const AnimatableValue&)> setModel;
  std::shared_ptr<AnimationTiming> timing;
};

AnimatableValue interpolate(const AnimatableValue& from, const AnimatableValue& to, double t);

namespace animation {

// True while an animation block is being captured.
bool isCapturing();
// Called by animatable setters: records the change when capturing.
void record(std::weak_ptr<void> target, std::string key, AnimatableValue from, AnimatableValue to,
            std::function<void(const AnimatableValue&)> setModel);
// The value shown now for an animating property; none when it is at rest.
std::optional<AnimatableValue> presentationValue(const void* target, const std::string& key);
// Property animations running now (for renderers and tests).
std::size_t runningCount();
// True while a property of `target` animates.
bool isAnimating(const void* target);

// Runs `body` capturing every animatable change with `timing`.
std::vector<PropertyAnimation> capture(const std::shared_ptr<AnimationTiming>& timing,
                                       const std::function<void()>& body);
// Runs `body` with capturing switched off.
void withoutCapture(const std::function<void()>& body);
void add(const std::vector<PropertyAnimation>& animations);
void remove(const std::shared_ptr<AnimationTiming>& timing);

}  // namespace animation

// Animates the changes made in blocks, driven by the main queue's clock.
// Keep it in a std::shared_ptr: the end of a running animation reaches it
// through a weak reference.
class UIViewPropertyAnimator : public std::enable_shared_from_this<UIViewPropertyAnimator> {
 public:
  using Animations = std::function<void()>;
  using Completion = std::function<void(UIViewAnimatingPosition)>;

  UIViewPropertyAnimator(double duration, UIViewAnimationCurve curve, Animations animations = {});
  // A spring; a damping ratio of 1 settles without overshoot.
  UIViewPropertyAnimator(double duration, double dampingRatio, Animations animations = {});
  ~UIViewPropertyAnimator();

  void addAnimations(Animations animations);
  void addCompletion(Completion completion);

  void startAnimation(double afterDelay = 0);
  void pauseAnimation();
  // Without finishing: the views keep what they show now, no completion runs
  // and the animator becomes inactive. Else it becomes stopped and waits for
  // finishAnimation.
  void stopAnimation(bool withoutFinishing);
  void finishAnimation(UIViewAnimatingPosition position);

  double fractionComplete() const;
  // Pauses (starting it paused when inactive) and scrubs to the fraction.
  void setFractionComplete(double fraction);
  bool isReversed() const { return timing_->reversed; }
  // True by default: a paused animator shows its fraction without the curve.
  bool scrubsLinearly() const { return timing_->scrubsLinearly; }
  void setScrubsLinearly(bool linear) { timing_->scrubsLinearly = linear; }
  void setReversed(bool reversed);

  UIViewAnimatingState state() const { return state_; }
  bool isRunning() const { return running_; }
  double duration() const { return timing_->duration(); }

 private:
  void activate();
  void finish(UIViewAnimatingPosition position, bool callCompletions);

  std::shared_ptr<AnimationTiming> timing_;
  std::vector<Animations> pending_;
  std::vector<PropertyAnimation> animations_;
  std::vector<Completion> completions_;
  UIViewAnimatingState state_ = UIViewAnimatingState::inactive;
  bool running_ = false;
  ScheduledWork endWork_;
};

}  // namespace tz

/*
 * Implements UIView's static animation calls and its presentation getters. Each animate variant
 * builds an AnimationTiming and passes it to run, which hands the animations block to
 * animation::capture under that timing, registers the result, and schedules on the main queue both
 * the removal of the timing and the completion. The presentation getters ask the animation module
 * for the value shown under a property key. When none is recorded, or it holds another type, they
 * fall back to the model field.
 */
#include <memory>

#include "uikit/view.h"

namespace tz {

namespace {

// The completion is called on the main queue after delay plus duration, right after the timing is
// removed, and always receives true here. For example, a delay of 0.1 and a duration of 0.3 fire
// it after 0.4.
void run(const std::shared_ptr<AnimationTiming>& timing, double delay,
         const std::function<void()>& animations, UIView::Completion completion) {
  auto captured = animation::capture(timing, animations);
  timing->start(0);
  animation::add(captured);
  MainQueue::shared().asyncAfter(delay + timing->duration(),
                                 [timing, completion = std::move(completion)] {
                                   animation::remove(timing);
                                   if (completion) completion(true);
                                 });
}

template <typename T>
T presented(const UIView* view, const char* key, T model) {
  // The lookup is keyed by the view as a LayoutItem pointer plus a property name; an absent value
  // or a variant holding another alternative yields the model value.
  auto value = animation::presentationValue(static_cast<const LayoutItem*>(view), key);
  if (value && std::holds_alternative<T>(*value)) return std::get<T>(*value);
  return model;
}

}  // namespace

void UIView::animate(double duration, const std::function<void()>& animations,
                     Completion completion) {
  animate(duration, 0, UIViewAnimationOptions{}, animations, std::move(completion));
}

void UIView::animate(double duration, double delay, UIViewAnimationOptions options,
                     const std::function<void()>& animations, Completion completion) {
  run(std::make_shared<AnimationTiming>(duration, delay, options.curve), delay, animations,
      std::move(completion));
}

void UIView::animateWithSpring(double duration, double delay, double dampingRatio,
                               double initialVelocity, UIViewAnimationOptions options,
                               const std::function<void()>& animations, Completion completion) {
  (void)initialVelocity;
  (void)options;
  run(AnimationTiming::spring(duration, delay, dampingRatio), delay, animations,
      std::move(completion));
}

void UIView::performWithoutAnimation(const std::function<void()>& body) {
  animation::withoutCapture(body);
}

double UIView::presentationAlpha() const { return presented(this, "alpha", alpha_); }
Point UIView::presentationCenter() const { return presented(this, "center", center_); }
Rect UIView::presentationBounds() const { return presented(this, "bounds", bounds_); }
AffineTransform UIView::presentationTransform() const {
  return presented(this, "transform", transform_);
}

// The bounds are centred on the origin, put through the transform, then moved to the centre.
// Bounds 100x40 with centre (50,20) and the identity give local (-50,-20,100,40) and a frame of
// (0,0,100,40).
Rect UIView::presentationFrame() const {
  Rect bounds = presentationBounds();
  Point centre = presentationCenter();
  Rect local{-bounds.size.width / 2, -bounds.size.height / 2, bounds.size.width,
             bounds.size.height};
  return presentationTransform().apply(local).offsetBy(centre.x, centre.y);
}

std::optional<Color> UIView::presentationBackgroundColor() const {
  // With no model background colour the result is empty, even if an animation recorded one.
  if (!backgroundColor_) return std::nullopt;
  return presented(this, "backgroundColor", *backgroundColor_);
}

}  // namespace tz

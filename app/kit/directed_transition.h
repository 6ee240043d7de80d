#pragma once

#include <memory>

#include "uikit/navigation_controller.h"
#include "uikit/transitioning.h"

namespace tz {

// An animator for one direction of a transition, forward (presenting,
// pushing) or back, that runs `duration` seconds when the transition is
// animated. A transition that lacks either screen fails at once.
class DirectedTransitioningAnimator : public UIViewControllerAnimatedTransitioning {
 public:
  DirectedTransitioningAnimator(bool presenting, double duration)
      : presenting(presenting), duration(duration) {}

  double transitionDuration(const UIViewControllerContextTransitioning* context) const override;
  void animateTransition(
      const std::shared_ptr<UIViewControllerContextTransitioning>& context) final;

  const bool presenting;
  const double duration;

 protected:
  // Moves the screens; completes the transition when done.
  virtual void animate(const std::shared_ptr<UIViewControllerContextTransitioning>& context,
                       UIViewController& from, UIViewController& to) = 0;
};

// Answers a presentation with a forward animator and a dismissal with a
// backward one.
class DirectedTransitioningDelegate : public UIViewControllerTransitioningDelegate {
 public:
  std::shared_ptr<UIViewControllerAnimatedTransitioning> animationControllerForPresented(
      UIViewController& presented, UIViewController& presenting, UIViewController& source) override;
  std::shared_ptr<UIViewControllerAnimatedTransitioning> animationControllerForDismissed(
      UIViewController& dismissed) override;

 protected:
  virtual std::shared_ptr<UIViewControllerAnimatedTransitioning> makeAnimator(
      bool presenting) const = 0;
};

// The same, and a navigation controller's push forward and pop back; none for
// any other operation.
class DirectedNavigationDelegate : public DirectedTransitioningDelegate,
                                   public UINavigationControllerDelegate {
 public:
  std::shared_ptr<UIViewControllerAnimatedTransitioning> animationController(
      UINavigationController& navigation, UINavigationControllerOperation operation,
      UIViewController& from, UIViewController& to) override;
};

// A delegate whose animators are `Animator`s of `duration` seconds; `Base`
// picks the transitions it answers.
template <typename Animator, typename Base = DirectedTransitioningDelegate>
class TimedTransitioningDelegate : public Base {
 public:
  explicit TimedTransitioningDelegate(double duration) : duration(duration) {}

  const double duration;

 protected:
  std::shared_ptr<UIViewControllerAnimatedTransitioning> makeAnimator(
      bool presenting) const override {
    return std::make_shared<Animator>(presenting, duration);
  }
};

}  // namespace tz

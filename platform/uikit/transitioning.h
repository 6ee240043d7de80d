#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "graphics/geometry.h"

namespace tz {

class UIView;
class UIViewController;
class UIViewPropertyAnimator;

enum class UITransitionContextKey { from, to };

// What an animator of a controller transition works with.
class UIViewControllerContextTransitioning {
 public:
  virtual ~UIViewControllerContextTransitioning() = default;
  virtual std::shared_ptr<UIView> containerView() const = 0;
  virtual std::shared_ptr<UIViewController> viewController(UITransitionContextKey key) const = 0;
  virtual std::shared_ptr<UIView> view(UITransitionContextKey key) const = 0;
  virtual Rect initialFrame(const UIViewController* controller) const = 0;
  virtual Rect finalFrame(const UIViewController* controller) const = 0;
  virtual bool isAnimated() const = 0;
  virtual bool isInteractive() const = 0;
  virtual bool transitionWasCancelled() const = 0;
  // Interactive transitions report progress and the outcome.
  virtual void updateInteractiveTransition(double percentComplete) = 0;
  virtual void finishInteractiveTransition() = 0;
  virtual void cancelInteractiveTransition() = 0;
  // The animator calls this exactly once when its animation is over.
  virtual void completeTransition(bool didComplete) = 0;
};

class UIViewControllerAnimatedTransitioning {
 public:
  virtual ~UIViewControllerAnimatedTransitioning() = default;
  virtual double transitionDuration(const UIViewControllerContextTransitioning* context) const = 0;
  virtual void animateTransition(
      const std::shared_ptr<UIViewControllerContextTransitioning>& context) = 0;
  // For interactive transitions: one animator the context scrubs.
  virtual std::shared_ptr<UIViewPropertyAnimator> interruptibleAnimator(
      const std::shared_ptr<UIViewControllerContextTransitioning>& context) {
    (void)context;
    return nullptr;
  }
  virtual void animationEnded(bool transitionCompleted) { (void)transitionCompleted; }
};

// Drives an interactive transition.
class UIViewControllerInteractiveTransitioning {
 public:
  virtual ~UIViewControllerInteractiveTransitioning() = default;
  virtual void startInteractiveTransition(
      const std::shared_ptr<UIViewControllerContextTransitioning>& context) = 0;
};

// An interaction controller moved by percentages (for example by a pan).
class UIPercentDrivenInteractiveTransition : public UIViewControllerInteractiveTransitioning {
 public:
  void startInteractiveTransition(
      const std::shared_ptr<UIViewControllerContextTransitioning>& context) override;
  void updateInteractiveTransition(double percentComplete);
  void finishInteractiveTransition();
  void cancelInteractiveTransition();
  double percentComplete() const { return percent_; }

 private:
  std::weak_ptr<UIViewControllerContextTransitioning> context_;
  double percent_ = 0;
};

class UIPresentationController;

class UIViewControllerTransitioningDelegate {
 public:
  virtual ~UIViewControllerTransitioningDelegate() = default;
  virtual std::shared_ptr<UIViewControllerAnimatedTransitioning> animationControllerForPresented(
      UIViewController& presented, UIViewController& presenting, UIViewController& source) {
    (void)presented;
    (void)presenting;
    (void)source;
    return nullptr;
  }
  virtual std::shared_ptr<UIViewControllerAnimatedTransitioning> animationControllerForDismissed(
      UIViewController& dismissed) {
    (void)dismissed;
    return nullptr;
  }
  virtual std::shared_ptr<UIViewControllerInteractiveTransitioning>
  interactionControllerForDismissal(UIViewControllerAnimatedTransitioning& animator) {
    (void)animator;
    return nullptr;
  }
};

// What a controller learns about a transition in progress.
class UIViewControllerTransitionCoordinatorContext {
 public:
  virtual ~UIViewControllerTransitionCoordinatorContext() = default;
  virtual bool isAnimated() const = 0;
  virtual bool isInteractive() const = 0;
  virtual bool isCancelled() const = 0;
  virtual double transitionDuration() const = 0;
};

class UIViewControllerTransitionCoordinator : public UIViewControllerTransitionCoordinatorContext {
 public:
  using Block = std::function<void(const UIViewControllerTransitionCoordinatorContext&)>;
  // `alongside` runs inside the transition's animation, `completion` once it
  // is over; false when the transition has already ended.
  virtual bool animateAlongsideTransition(Block alongside, Block completion) = 0;
  // Called when an interactive part ends (finishing or cancelling).
  virtual void notifyWhenInteractionChanges(Block handler) = 0;
};

}  // namespace tz

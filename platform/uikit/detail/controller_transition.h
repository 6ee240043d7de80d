#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "uikit/animation.h"
#include "uikit/transitioning.h"
#include "uikit/view.h"
#include "uikit/view_controller.h"

namespace tz {

// One controller transition: the context its animator works in and the
// coordinator the controllers see. `finish` runs the owner's closing steps
// once the animator completes it; then the coordinator's completions run.
class ControllerTransition : public UIViewControllerContextTransitioning,
                             public UIViewControllerTransitionCoordinator,
                             public std::enable_shared_from_this<ControllerTransition> {
 public:
  std::shared_ptr<UIView> container;
  std::shared_ptr<UIViewController> from;
  std::shared_ptr<UIViewController> to;
  std::shared_ptr<UIView> fromView;
  std::shared_ptr<UIView> toView;
  std::map<const UIViewController*, Rect> initialFrames;
  std::map<const UIViewController*, Rect> finalFrames;
  bool animated = true;
  bool interactive = false;
  std::shared_ptr<UIViewControllerAnimatedTransitioning> animator;
  std::shared_ptr<UIViewControllerInteractiveTransitioning> interaction;
  std::function<void(bool completed)> finish;

  // Hands the transition to the interaction controller or the animator.
  void start();
  bool isCompleted() const { return completed_; }

  // Context.
  std::shared_ptr<UIView> containerView() const override { return container; }
  std::shared_ptr<UIViewController> viewController(UITransitionContextKey key) const override;
  std::shared_ptr<UIView> view(UITransitionContextKey key) const override;
  Rect initialFrame(const UIViewController* controller) const override;
  Rect finalFrame(const UIViewController* controller) const override;
  bool isAnimated() const override { return animated; }
  bool isInteractive() const override { return interactive; }
  bool transitionWasCancelled() const override { return cancelled_; }
  void updateInteractiveTransition(double percentComplete) override;
  void finishInteractiveTransition() override;
  void cancelInteractiveTransition() override;
  void completeTransition(bool didComplete) override;

  // Coordinator.
  bool isCancelled() const override { return cancelled_; }
  double transitionDuration() const override;
  bool animateAlongsideTransition(Block alongside, Block completion) override;
  void notifyWhenInteractionChanges(Block handler) override;

 private:
  std::shared_ptr<UIViewPropertyAnimator> scrubber();
  bool completed_ = false;
  bool cancelled_ = false;
  std::vector<Block> completions_;
  std::vector<Block> interactionHandlers_;
  std::shared_ptr<UIViewPropertyAnimator> scrubber_;
};

enum class DefaultTransitionKind { push, pop, present, dismiss, fadeIn, fadeOut };

// The platform's stock animations: slide for navigation, cover-vertical or
// cross-dissolve for modal controllers; interruptible, so a pan can scrub them.
std::shared_ptr<UIViewControllerAnimatedTransitioning> makeDefaultAnimator(
    DefaultTransitionKind kind);

}  // namespace tz

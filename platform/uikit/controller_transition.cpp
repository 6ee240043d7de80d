/*
 * Implements one controller transition as both the context an animator drives and the coordinator
 * the controllers observe, along with a percent-driven interaction controller and the stock
 * animators. start hands the transition to the interaction controller or the animator, or
 * completes it at once. Interactive updates scrub the animator's interruptible animator, and
 * finishing or cancelling plays it forward or in reverse. completeTransition acts only once: it
 * calls finish, runs the queued completions, informs the animator and drops the scrubber.
 * DefaultAnimator builds one property animator per context, and that animator's completion reports
 * back through completeTransition.
 */
#include "uikit/detail/controller_transition.h"

#include <utility>

#include "dispatch/main_queue.h"

namespace tz {

void ControllerTransition::start() {
  // shared_from_this requires the transition to be owned by a shared_ptr; the animator and the
  // interaction both receive this shared pointer.
  auto self = shared_from_this();
  // An interactive transition with no interaction controller falls through to the animator; with
  // no animator either, the transition completes at once as a success.
  if (interactive && interaction) {
    interaction->startInteractiveTransition(self);
  } else if (animator) {
    animator->animateTransition(self);
  } else {
    completeTransition(true);
  }
}

std::shared_ptr<UIViewController> ControllerTransition::viewController(
    UITransitionContextKey key) const {
  // Any key other than from yields the to side.
  return key == UITransitionContextKey::from ? from : to;
}

std::shared_ptr<UIView> ControllerTransition::view(UITransitionContextKey key) const {
  return key == UITransitionContextKey::from ? fromView : toView;
}

Rect ControllerTransition::initialFrame(const UIViewController* controller) const {
  auto it = initialFrames.find(controller);
  // A controller with no entry gets Rect::zero.
  return it == initialFrames.end() ? Rect::zero() : it->second;
}

Rect ControllerTransition::finalFrame(const UIViewController* controller) const {
  auto it = finalFrames.find(controller);
  return it == finalFrames.end() ? Rect::zero() : it->second;
}

double ControllerTransition::transitionDuration() const {
  return animator ? animator->transitionDuration(this) : 0;
}

std::shared_ptr<UIViewPropertyAnimator> ControllerTransition::scrubber() {
  // The scrubber is created lazily, once per transition, and reused by every update;
  // completeTransition resets it.
  if (!scrubber_ && animator) scrubber_ = animator->interruptibleAnimator(shared_from_this());
  return scrubber_;
}

void ControllerTransition::updateInteractiveTransition(double percentComplete) {
  // Updates that arrive after completion are ignored.
  if (completed_) return;
  if (auto animation = scrubber()) animation->setFractionComplete(percentComplete);
}

void ControllerTransition::finishInteractiveTransition() {
  // Both end calls act only while interactive, so a repeated call, or a call on a transition that
  // is not interactive, does nothing.
  if (completed_ || !interactive) return;
  interactive = false;
  // The handlers run from a copy, so one may register more handlers safely. They see interactive
  // already false, and on cancel they also see isCancelled true.
  auto handlers = interactionHandlers_;
  for (const auto& handler : handlers) handler(*this);
  if (auto animation = scrubber()) {
    // Plays the remaining fraction forward. With DefaultAnimator, its completion then calls
    // completeTransition(true).
    animation->startAnimation();
  } else {
    completeTransition(true);
  }
}

void ControllerTransition::cancelInteractiveTransition() {
  if (completed_ || !interactive) return;
  interactive = false;
  cancelled_ = true;
  auto handlers = interactionHandlers_;
  for (const auto& handler : handlers) handler(*this);
  if (auto animation = scrubber()) {
    // Runs back toward the start. DefaultAnimator's completion then reports false, because the
    // position is not end and the cancelled flag is set.
    animation->setReversed(true);
    animation->startAnimation();
  } else {
    completeTransition(false);
  }
}

void ControllerTransition::completeTransition(bool didComplete) {
  if (completed_) return;
  completed_ = true;
  // The reported result sets the cancelled flag, overriding the flag that
  // cancelInteractiveTransition set.
  cancelled_ = !didComplete;
  // Keeps the transition alive while finish and the completions run, even if they drop the owner's
  // reference.
  auto self = shared_from_this();
  if (finish) finish(didComplete);
  // Moving the list out empties it, so each completion runs only once.
  auto completions = std::move(completions_);
  for (const auto& completion : completions) completion(*this);
  if (animator) animator->animationEnded(didComplete);
  scrubber_.reset();
}

bool ControllerTransition::animateAlongsideTransition(Block alongside, Block completion) {
  // After completion this returns false and registers nothing.
  if (completed_) return false;
  if (alongside) {
    auto self = shared_from_this();
    // The alongside block runs in a UIView animation that lasts the transition's duration, or 0
    // when the transition is not animated; capturing self keeps the transition alive for the
    // block.
    UIView::animate(animated ? transitionDuration() : 0, [self, alongside] { alongside(*self); });
  }
  if (completion) completions_.push_back(std::move(completion));
  return true;
}

void ControllerTransition::notifyWhenInteractionChanges(Block handler) {
  if (handler) interactionHandlers_.push_back(std::move(handler));
}

void UIPercentDrivenInteractiveTransition::startInteractiveTransition(
    const std::shared_ptr<UIViewControllerContextTransitioning>& context) {
  // The context is held weakly; once it is gone, every later call here does nothing.
  context_ = context;
  percent_ = 0;
  context->updateInteractiveTransition(0);
}

void UIPercentDrivenInteractiveTransition::updateInteractiveTransition(double percentComplete) {
  // Clamped before it is stored and forwarded. Example: 1.4 becomes 1 and -0.2 becomes 0.
  percent_ = std::clamp(percentComplete, 0.0, 1.0);
  if (auto context = context_.lock()) context->updateInteractiveTransition(percent_);
}

void UIPercentDrivenInteractiveTransition::finishInteractiveTransition() {
  if (auto context = context_.lock()) context->finishInteractiveTransition();
}

void UIPercentDrivenInteractiveTransition::cancelInteractiveTransition() {
  if (auto context = context_.lock()) context->cancelInteractiveTransition();
}

namespace {

class DefaultAnimator : public UIViewControllerAnimatedTransitioning {
 public:
  explicit DefaultAnimator(DefaultTransitionKind kind) : kind_(kind) {}

  double transitionDuration(const UIViewControllerContextTransitioning*) const override {
    // Push and pop last 0.35 s; present, dismiss and the fades last 0.3 s.
    return kind_ == DefaultTransitionKind::push || kind_ == DefaultTransitionKind::pop ? 0.35 : 0.3;
  }

  void animateTransition(
      const std::shared_ptr<UIViewControllerContextTransitioning>& context) override {
    // Plays the same animator that scrubbing uses, so plain and interactive transitions share one
    // setup.
    interruptibleAnimator(context)->startAnimation();
  }

  std::shared_ptr<UIViewPropertyAnimator> interruptibleAnimator(
      const std::shared_ptr<UIViewControllerContextTransitioning>& context) override {
    // The cached animator is reused only for the same context object, compared by raw pointer; any
    // other context builds a fresh one.
    if (animator_ && context.get() == context_) return animator_;
    context_ = context.get();
    auto from = context->viewController(UITransitionContextKey::from);
    auto to = context->viewController(UITransitionContextKey::to);
    Frames frames;
    frames.fromView = context->view(UITransitionContextKey::from);
    frames.toView = context->view(UITransitionContextKey::to);
    frames.toFinal = context->finalFrame(to.get());
    frames.fromStart = context->initialFrame(from.get());
    // Without a container view, the incoming controller's final frame supplies the size used for
    // the offsets.
    Rect box = context->containerView() ? context->containerView()->bounds() : frames.toFinal;
    frames.width = box.size.width;
    frames.height = box.size.height;
    animator_ = std::make_shared<UIViewPropertyAnimator>(transitionDuration(context.get()),
                                                         UIViewAnimationCurve::easeInOut);
    addMovement(frames);
    std::weak_ptr<UIViewControllerContextTransitioning> weak = context;
    // A fade-out leaves the outgoing view at alpha 0, so its completion sets alpha back to 1, but
    // only when the animation reached its end.
    bool restoresAlpha = kind_ == DefaultTransitionKind::fadeOut;
    animator_->addCompletion(
        [weak, fromView = frames.fromView, restoresAlpha](UIViewAnimatingPosition position) {
          if (restoresAlpha && fromView && position == UIViewAnimatingPosition::end) {
            fromView->setAlpha(1);
          }
          // The context is captured weakly. If it is gone by the time the animation ends, nothing
          // is reported.
          if (auto context = weak.lock()) {
            context->completeTransition(position == UIViewAnimatingPosition::end &&
                                        !context->transitionWasCancelled());
          }
        });
    return animator_;
  }

  void animationEnded(bool) override {
    // Clears the cache so the next transition builds a new animator.
    animator_.reset();
    context_ = nullptr;
  }

 private:
  // Where the two views stand, and the size of the container they move in.
  struct Frames {
    std::shared_ptr<UIView> fromView;
    std::shared_ptr<UIView> toView;
    Rect toFinal;
    Rect fromStart;
    double width = 0;
    double height = 0;
  };

  // Puts the incoming view where it starts and adds the movement of the kind.
  void addMovement(const Frames& frames) {
    const auto& [fromView, toView, toFinal, fromStart, width, height] = frames;
    switch (kind_) {
      case DefaultTransitionKind::push:
        // Push: the incoming view starts one width to the right and slides into place, while the
        // outgoing view moves left by 30% of the width. With a width of 320, that is +320 and -96.
        if (toView) toView->setFrame(toFinal.offsetBy(width, 0));
        animator_->addAnimations([=] {
          if (toView) toView->setFrame(toFinal);
          if (fromView) fromView->setFrame(fromStart.offsetBy(-width * 0.3, 0));
        });
        break;
      case DefaultTransitionKind::pop:
        // Pop: the incoming view starts 30% of the width to the left, and the outgoing view slides
        // off to the right by the full width.
        if (toView) toView->setFrame(toFinal.offsetBy(-width * 0.3, 0));
        animator_->addAnimations([=] {
          if (toView) toView->setFrame(toFinal);
          if (fromView) fromView->setFrame(fromStart.offsetBy(width, 0));
        });
        break;
      case DefaultTransitionKind::present:
        // Present: the incoming view starts one container height below its final frame and rises
        // into place.
        if (toView) toView->setFrame(toFinal.offsetBy(0, height));
        animator_->addAnimations([=] {
          if (toView) toView->setFrame(toFinal);
        });
        break;
      case DefaultTransitionKind::dismiss:
        // Dismiss: only the outgoing view moves, dropping by the container height.
        animator_->addAnimations([=] {
          if (fromView) fromView->setFrame(fromStart.offsetBy(0, height));
        });
        break;
      case DefaultTransitionKind::fadeIn:
        if (toView) {
          // Fade-in: the incoming view sits at its final frame, fully transparent, and its alpha
          // animates up to 1.
          toView->setFrame(toFinal);
          toView->setAlpha(0);
        }
        animator_->addAnimations([=] {
          if (toView) toView->setAlpha(1);
        });
        break;
      case DefaultTransitionKind::fadeOut:
        animator_->addAnimations([=] {
          if (fromView) fromView->setAlpha(0);
        });
        break;
    }
  }

  DefaultTransitionKind kind_;
  std::shared_ptr<UIViewPropertyAnimator> animator_;
  const UIViewControllerContextTransitioning* context_ = nullptr;
};

}  // namespace

std::shared_ptr<UIViewControllerAnimatedTransitioning> makeDefaultAnimator(
    DefaultTransitionKind kind) {
  return std::make_shared<DefaultAnimator>(kind);
}

}  // namespace tz

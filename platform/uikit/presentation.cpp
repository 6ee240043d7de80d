
/*
 * Carries out presenting and dismissing view controllers: UIViewController::present and dismiss
 * forward to PresentationSteps, which reaches the controllers' private links, views and
 * transitions. Presenting resolves the root of the source's parent chain, links it with the
 * presented controller, places the presented view in a container added over the window, then
 * either finishes at once or starts a ControllerTransition whose animator comes from the
 * transitioning delegate or a default. Dismissing follows the same links, first dismisses anything
 * presented above, and may run interactively, in which case a called-off dismissal restores the
 * appearance state. Closing steps run through whileBothAlive, so they are skipped once either
 * controller has been freed.
 */
#include "dispatch/main_queue.h"
#include "foundation/diagnostics.h"
#include "uikit/detail/controller_transition.h"
#include "uikit/detail/presentation_container.h"
#include "uikit/view_controller.h"
#include "uikit/window.h"

namespace tz {

namespace {

// These styles hide the presenter: it gets disappearance calls and its view is hidden once
// presentation ends, and shown again when dismissal begins.
bool coversPresenter(UIModalPresentationStyle style) {
  return style == UIModalPresentationStyle::fullScreen ||
         style == UIModalPresentationStyle::currentContext;
}

// Only page and form sheets get a sheet controller, and with it a possible grabber.
bool hasSheetController(UIModalPresentationStyle style) {
  return style == UIModalPresentationStyle::pageSheet ||
         style == UIModalPresentationStyle::formSheet;
}

constexpr const char* kGrabberIdentifier = "sheet-grabber";

// Puts the grabber on top of a sheet's view when the sheet wants one, and
// takes away one left from an earlier presentation.
void placeGrabber(UIViewController& presented, UIView& view) {
  // Looping over a copy of the list keeps the removals from disturbing the iteration.
  auto subviews = view.subviews();
  for (const auto& subview : subviews) {
    if (subview->accessibilityIdentifier == kGrabberIdentifier) subview->removeFromSuperview();
  }
  auto* sheet = presented.sheetPresentationController();
  if (sheet == nullptr || !sheet->prefersGrabberVisible) return;
  constexpr double kWidth = 36;
  constexpr double kHeight = 5;
  // Centred near the top: on a view 390 wide, x = (390 − 36) / 2 = 177, y = 5, and the corner
  // radius of 2.5 rounds the 5-point height into a pill.
  auto grabber =
      std::make_shared<UIView>(Rect{(view.bounds().size.width - kWidth) / 2, 5, kWidth, kHeight});
  grabber->accessibilityIdentifier = kGrabberIdentifier;
  grabber->setBackgroundColor(Color::white(0.6));
  grabber->layer().cornerRadius = kHeight / 2;
  grabber->setUserInteractionEnabled(false);
  view.addSubview(grabber);
}

// Animated completions are deferred to the main queue; unanimated ones run at once, inside the
// present or dismiss call.
void finishLater(bool animated, const UIViewController::Completion& completion) {
  if (!completion) return;
  if (animated) {
    MainQueue::shared().async(completion);
  } else {
    completion();
  }
}

}  // namespace

// The steps of presenting and dismissing, with access to the controllers'
// private state.
struct PresentationSteps {
  // Presenting and dismissing act on this root, so a child controller presents through its
  // outermost container.
  static std::shared_ptr<UIViewController> contextRoot(UIViewController& controller) {
    auto root = controller.shared_from_this();
    while (auto parent = root->parent()) root = parent;
    return root;
  }

  // A transition in `container` between two controllers' views, starting
  // where the view of `from` stands now.
  static std::shared_ptr<ControllerTransition> makeTransition(
      const std::shared_ptr<UIView>& container, const std::shared_ptr<UIViewController>& from,
      const std::shared_ptr<UIViewController>& to, std::shared_ptr<UIView> fromView,
      std::shared_ptr<UIView> toView) {
    auto transition = std::make_shared<ControllerTransition>();
    transition->container = container;
    transition->from = from;
    transition->to = to;
    transition->fromView = std::move(fromView);
    transition->toView = std::move(toView);
    // Only the start frame of `from` is recorded; callers reach this only on the animated path,
    // where that view is loaded.
    transition->initialFrames[from.get()] = from->view_->frame();
    return transition;
  }

  // The animator when the delegate gives none: a fade for the cross-dissolve
  // style, else the sheet's own movement.
  static std::shared_ptr<UIViewControllerAnimatedTransitioning> defaultAnimator(
      const UIViewController& presented, bool presenting) {
    const bool fades = presented.modalTransitionStyle == UIModalTransitionStyle::crossDissolve;
    if (presenting) {
      return makeDefaultAnimator(fades ? DefaultTransitionKind::fadeIn
                                       : DefaultTransitionKind::present);
    }
    return makeDefaultAnimator(fades ? DefaultTransitionKind::fadeOut
                                     : DefaultTransitionKind::dismiss);
  }

  // Closing steps that run with both controllers, and not at all once
  // either of them is gone.
  template <typename Steps>
  static std::function<void(bool completed)> whileBothAlive(
      const std::shared_ptr<UIViewController>& presenter,
      const std::shared_ptr<UIViewController>& presented, Steps steps) {
    // Weak captures keep a pending transition from holding either controller alive; if either is
    // gone, none of the steps run, including the completion.
    return [weakPresenter = std::weak_ptr<UIViewController>(presenter),
            weakPresented = std::weak_ptr<UIViewController>(presented),
            steps = std::move(steps)](bool completed) {
      auto presenter = weakPresenter.lock();
      auto presented = weakPresented.lock();
      if (presenter && presented) steps(*presenter, *presented, completed);
    };
  }

  // Both controllers hold the transition until it ends.
  static void start(const std::shared_ptr<ControllerTransition>& transition,
                    UIViewController& presenter, UIViewController& presented) {
    // Both controllers point at the same transition until a finish wrapper clears it.
    presenter.transition_ = transition;
    presented.transition_ = transition;
    transition->start();
  }

  // The controller that presents for `source`, or none (reported) when the
  // presentation is refused.
  static std::shared_ptr<UIViewController> presenterFor(
      UIViewController& source, const std::shared_ptr<UIViewController>& presented) {
    auto presenter = contextRoot(source);
    // One presentation per root: a second one is refused and reported, with no completion.
    if (presenter->presented_) {
      reportMisuse("UIViewController", "cannot present while already presenting");
      return nullptr;
    }
    if (presented->presenting_.lock() || presented->parent()) {
      reportMisuse("UIViewController", "the controller is already presented or a child");
      return nullptr;
    }
    return presenter;
  }

  // The container over the window that a presented view sits in, when there
  // is a window.
  static std::shared_ptr<PresentationContainerView> makeContainer(
      const std::shared_ptr<UIWindow>& window) {
    if (!window) return nullptr;
    auto container = std::make_shared<PresentationContainerView>(window->bounds());
    window->addSubview(container);
    container->layoutIfNeeded();
    return container;
  }

  static void present(UIViewController& source, const std::shared_ptr<UIViewController>& presented,
                      bool animated, UIViewController::Completion completion) {
    // A null controller or a controller presenting itself is ignored without a report or
    // completion call.
    if (!presented || presented.get() == &source) return;
    auto presenter = presenterFor(source, presented);
    if (!presenter) return;
    auto window = presenter->view_ ? presenter->view_->window() : nullptr;
    // Without a window nothing can be animated, so the presentation finishes synchronously.
    bool animate = animated && window != nullptr;
    presenter->presented_ = presented;
    presented->presenting_ = presenter;
    presented->beingPresented_ = true;
    bool covers = coversPresenter(presented->modalPresentationStyle);

    auto view = presented->view();
    // With no window there is no container; the links are still set, but the view keeps its frame
    // and is added nowhere.
    auto container = makeContainer(window);
    presented->presentationContainer_ = container;
    // Appearance begins before the view is placed; the matching end calls run in the steps below.
    // The presenter is told only when covered.
    presented->beginAppearanceTransition(true, animate);
    if (covers) presenter->beginAppearanceTransition(false, animate);
    Rect finalFrame = container ? presentedViewFrame(*presented, *container) : view->frame();
    if (container) {
      view->setFrame(finalFrame);
      container->addSubview(view);
      container->manage(presented);
    }
    placeGrabber(*presented, *view);

    // The completed flag is ignored: unlike dismissal, a presentation is never undone.
    auto steps = [covers, animate, completion](UIViewController& presenter,
                                               UIViewController& presented, bool) {
      presented.beingPresented_ = false;
      presented.endAppearanceTransition();
      if (covers) {
        presenter.endAppearanceTransition();
        if (presenter.view_) presenter.view_->setHidden(true);
      }
      finishLater(animate, completion);
    };
    auto finish = whileBothAlive(presenter, presented, std::move(steps));
    if (!animate) {
      finish(true);
      return;
    }
    // The presenter's view takes part only when covered; otherwise fromView is null and that view
    // is left alone.
    auto transition =
        makeTransition(container, presenter, presented, covers ? presenter->view_ : nullptr, view);
    transition->finalFrames[presented.get()] = finalFrame;
    startPresentation(source, transition, presenter, presented, std::move(finish));
  }

  static void startPresentation(UIViewController& source,
                                const std::shared_ptr<ControllerTransition>& transition,
                                const std::shared_ptr<UIViewController>& presenter,
                                const std::shared_ptr<UIViewController>& presented,
                                std::function<void(bool)> finish) {
    // The presenter's view is known to exist here because the window was found through it; it ends
    // where it stands.
    transition->finalFrames[presenter.get()] = presenter->view_->frame();
    if (auto delegate = presented->transitioningDelegate.lock()) {
      transition->animator =
          delegate->animationControllerForPresented(*presented, *presenter, source);
    }
    if (!transition->animator) transition->animator = defaultAnimator(*presented, true);
    // Both transition_ fields are cleared before the steps run, even when whileBothAlive then
    // skips them.
    transition->finish = [finish, presenter = std::weak_ptr<UIViewController>(presenter),
                          presented = std::weak_ptr<UIViewController>(presented)](bool done) {
      if (auto p = presenter.lock()) p->transition_.reset();
      if (auto p = presented.lock()) p->transition_.reset();
      finish(done);
    };
    start(transition, *presenter, *presented);
  }

  // The controller whose presentation a dismissal from `caller` ends, or none.
  static std::shared_ptr<UIViewController> presenterToDismiss(UIViewController& caller) {
    // Tried in order: the caller presenting, its root presenting, then whatever presented the
    // root; so dismissing from a presented controller, or from a child of one, ends that
    // presentation.
    if (caller.presented_) return caller.shared_from_this();
    if (auto root = contextRoot(caller); root->presented_) return root;
    return contextRoot(caller)->presenting_.lock();
  }

  // An interactive dismissal that was called off: all stays.
  static void undoDismissal(UIViewController& presenter, UIViewController& presented, bool covers,
                            bool animate) {
    // Each begin is followed at once by its end, returning both controllers to their presented
    // state without a visible transition.
    presented.beginAppearanceTransition(true, animate);
    presented.endAppearanceTransition();
    if (covers) {
      presenter.beginAppearanceTransition(false, animate);
      presenter.endAppearanceTransition();
      if (presenter.view_) presenter.view_->setHidden(true);
    }
  }

  static void completeDismissal(UIViewController& presenter, UIViewController& presented,
                                bool covers) {
    // The container lets go of the presented controller before its view and the container leave
    // the window.
    if (auto managing = std::dynamic_pointer_cast<PresentationContainerView>(
            presented.presentationContainer_)) {
      managing->release();
    }
    if (presented.view_) presented.view_->removeFromSuperview();
    if (presented.presentationContainer_) {
      presented.presentationContainer_->removeFromSuperview();
      presented.presentationContainer_.reset();
    }
    presented.endAppearanceTransition();
    if (covers) presenter.endAppearanceTransition();
    // The links are cleared last, after the end calls, so the presenter can present again
    // afterwards.
    presenter.presented_.reset();
    presented.presenting_.reset();
  }

  static void dismiss(UIViewController& caller, bool animated,
                      UIViewController::Completion completion) {
    auto presenter = presenterToDismiss(caller);
    // The completion runs synchronously even when there is nothing to dismiss.
    if (!presenter || !presenter->presented_) {
      // Nothing to dismiss; the platform still calls the completion.
      if (completion) completion();
      return;
    }
    auto presented = presenter->presented_;
    // Controllers stacked above go first, without animation.
    if (presented->presented_) dismiss(*presented, false, {});

    auto container = presented->presentationContainer_;
    auto window = container ? container->window() : nullptr;
    bool animate = animated && window != nullptr;
    bool covers = coversPresenter(presented->modalPresentationStyle);
    presented->beingDismissed_ = true;
    presented->beginAppearanceTransition(false, animate);
    if (covers) {
      // Unhidden before its appearance begins, so the presenter shows beneath the leaving view.
      if (presenter->view_) presenter->view_->setHidden(false);
      presenter->beginAppearanceTransition(true, animate);
    }
    auto steps = [covers, animate, completion](UIViewController& presenter,
                                               UIViewController& presented, bool completed) {
      presented.beingDismissed_ = false;
      // Dismissal clears transition_ here, in the steps, because its finish is not wrapped as in
      // startPresentation.
      presenter.transition_.reset();
      presented.transition_.reset();
      // Only an interactive dismissal can end uncompleted; then the links stay, nothing is removed
      // and the completion never runs.
      if (!completed) {
        undoDismissal(presenter, presented, covers, animate);
        return;
      }
      completeDismissal(presenter, presented, covers);
      finishLater(animate, completion);
    };
    auto finish = whileBothAlive(presenter, presented, std::move(steps));
    if (!animate) {
      finish(true);
      return;
    }
    auto transition = makeTransition(container, presented, presenter, presented->view_,
                                     covers ? presenter->view_ : nullptr);
    // Keys the window held while the presentation closed go on after it.
    auto finishAndReleaseKeys = [finish = std::move(finish),
                                 window = std::weak_ptr<UIWindow>(window)](bool completed) {
      finish(completed);
      // Runs after the steps whether the dismissal completed or was called off, and even when the
      // steps were skipped.
      if (auto shown = window.lock()) shown->presentationDidClose();
    };
    startDismissal(transition, presenter, presented, std::move(finishAndReleaseKeys));
  }

  static void startDismissal(const std::shared_ptr<ControllerTransition>& transition,
                             const std::shared_ptr<UIViewController>& presenter,
                             const std::shared_ptr<UIViewController>& presented,
                             std::function<void(bool)> finish) {
    // An empty rect stands in when the presenter has no view.
    transition->finalFrames[presenter.get()] =
        presenter->view_ ? presenter->view_->frame() : Rect{};
    if (auto delegate = presented->transitioningDelegate.lock()) {
      transition->animator = delegate->animationControllerForDismissed(*presented);
      if (transition->animator) {
        // An interaction controller is asked for only when the delegate supplied an animator, and
        // its presence alone makes the transition interactive.
        transition->interaction =
            delegate->interactionControllerForDismissal(*transition->animator);
        transition->interactive = transition->interaction != nullptr;
      }
    }
    if (!transition->animator) transition->animator = defaultAnimator(*presented, false);
    transition->finish = std::move(finish);
    start(transition, *presenter, *presented);
  }
};

// Created on the first call and kept; other styles get null, though one made earlier stays stored
// in sheet_.
UISheetPresentationController* UIViewController::sheetPresentationController() {
  if (!hasSheetController(modalPresentationStyle)) return nullptr;
  if (!sheet_) sheet_ = std::make_unique<UISheetPresentationController>();
  return sheet_.get();
}

void UIViewController::present(const std::shared_ptr<UIViewController>& controller, bool animated,
                               Completion completion) {
  PresentationSteps::present(*this, controller, animated, std::move(completion));
}

void UIViewController::dismiss(bool animated, Completion completion) {
  PresentationSteps::dismiss(*this, animated, std::move(completion));
}

}  // namespace tz

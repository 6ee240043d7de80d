/*
 * Runs a stack of child controllers beneath a navigation bar. Push, pop, popTo and
 * setViewControllers compute a new stack and hand it to transitionTo. transitionTo updates parent
 * links and stack_ at once, places the incoming view, then either finishes synchronously or starts
 * an animated, possibly gesture-driven, ControllerTransition. finishTransition keeps or reverts
 * the change, clears the shared transition and runs the next operation queued meanwhile. shown_ is
 * the controller whose view sits in the root view, which can differ from the top during a
 * transition.
 */
#include "uikit/navigation_controller.h"

#include <algorithm>

#include "dispatch/weak_guard.h"
#include "foundation/diagnostics.h"
#include "uikit/detail/controller_transition.h"
#include "uikit/screen.h"
#include "uikit/window.h"

namespace tz {

namespace {
bool contains(const std::vector<std::shared_ptr<UIViewController>>& list,
              const std::shared_ptr<UIViewController>& controller) {
  return std::find(list.begin(), list.end(), controller) != list.end();
}
}  // namespace

// Starts zero-wide at the bar height; layoutChildren later gives it the root's width and places it
// below the top safe-area inset.
UINavigationBar::UINavigationBar() : UIView(Rect{0, 0, 0, kHeight}) {
  accessibilityIdentifier = "navigation-bar";
}

class UINavigationController::PopGestureDelegate : public UIGestureRecognizerDelegate {
 public:
  explicit PopGestureDelegate(UINavigationController* owner) : owner_(owner) {}
  // A pop gesture may begin only when there is a controller to go back to and no transition is
  // running.
  bool gestureRecognizerShouldBegin(UIGestureRecognizer&) override {
    return owner_->stack_.size() > 1 && !owner_->isTransitioning();
  }

 private:
  UINavigationController* owner_;
};

UINavigationController::UINavigationController(std::shared_ptr<UIViewController> root) {
  if (root) {
    stack_.push_back(root);
    // The parent link needs a shared owner; it is made when the view loads or
    // on the first operation (see transitionTo).
  }
}

UINavigationController::~UINavigationController() = default;

std::shared_ptr<UIViewController> UINavigationController::topViewController() const {
  return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<UIViewController> UINavigationController::visibleViewController() const {
  // Prefers what this controller presents, then what the top presents, then the top itself.
  if (auto presented = presentedViewController()) return presented;
  auto top = topViewController();
  if (top && top->presentedViewController()) return top->presentedViewController();
  return top;
}

std::shared_ptr<UINavigationBar> UINavigationController::navigationBar() {
  // The view is loaded first because bar_ and popGesture_ are created only in loadView.
  loadViewIfNeeded();
  return bar_;
}

std::shared_ptr<UIScreenEdgePanGestureRecognizer>
UINavigationController::interactivePopGestureRecognizer() {
  loadViewIfNeeded();
  return popGesture_;
}

void UINavigationController::loadView() {
  auto root = std::make_shared<UIView>(UIScreen::main().bounds());
  setView(root);
  bar_ = std::make_shared<UINavigationBar>();
  root->addSubview(bar_);
  popDelegate_ = std::make_shared<PopGestureDelegate>(this);
  popGesture_ = std::make_shared<UIScreenEdgePanGestureRecognizer>(
      guardWeak(*this, [](UINavigationController& self, UIGestureRecognizer& recognizer) {
        self.handlePopGesture(static_cast<UIScreenEdgePanGestureRecognizer&>(recognizer));
      }));
  popGesture_->name = "interactive-pop";
  popGesture_->delegate = popDelegate_;
  root->addGestureRecognizer(popGesture_);
  // Adopt the initial stack and show its top.
  for (const auto& controller : stack_) {
    // Controllers already parented here are skipped, so addChild and didMoveToParent run once per
    // controller.
    if (controller->parent().get() != this) {
      addChild(controller);
      controller->didMoveToParent(this);
    }
  }
  if (auto top = topViewController()) {
    auto view = top->view();
    view->setFrame(contentFrame());
    // Index 0 keeps the content view beneath the bar.
    root->insertSubview(view, 0);
    shown_ = top;
  }
}

Rect UINavigationController::contentFrame() const {
  auto root = viewIfLoaded();
  // The screen's bounds are used until the view loads.
  return root ? root->bounds() : UIScreen::main().bounds();
}

void UINavigationController::viewDidLayoutSubviews() { layoutChildren(); }

void UINavigationController::layoutChildren() {
  auto root = viewIfLoaded();
  if (!root) return;
  Rect bounds = root->bounds();
  bar_->setHidden(barHidden_);
  bar_->setFrame({0, root->safeAreaInsets().top, bounds.size.width, UINavigationBar::kHeight});
  if (auto top = topViewController()) bar_->setTitle(top->title);
  EdgeInsets insets{barHidden_ ? 0.0 : UINavigationBar::kHeight, 0, 0, 0};
  // Every controller in the stack gets the bar height as its container top inset, or zero while
  // the bar is hidden.
  for (const auto& controller : stack_) controller->setContainerSafeAreaInsets(insets);
  // During a transition the animator owns the moving views' frames, so only the bar and the insets
  // update.
  if (isTransitioning()) return;
  // Only a shown view that is still inside the root gets the content frame.
  if (shown_ && shown_->viewIfLoaded() && shown_->viewIfLoaded()->superview() == root) {
    shown_->viewIfLoaded()->setFrame(contentFrame());
  }
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool animated) {
  if (hidden == barHidden_) return;
  barHidden_ = hidden;
  if (!isViewLoaded()) return;
  // Animates only on screen. The bar is unhidden at its starting alpha and faded; the completion
  // puts alpha back to 1 and lays out, which applies the final hidden state.
  if (animated && view()->window()) {
    bar_->setHidden(false);
    bar_->setAlpha(hidden ? 1 : 0);
    UIView::animate(
        0.2, [bar = bar_, hidden] { bar->setAlpha(hidden ? 0 : 1); },
        guardWeak(*this, [](UINavigationController& navigation, bool) {
          navigation.bar_->setAlpha(1);
          navigation.layoutChildren();
        }));
  }
  layoutChildren();
  view()->setNeedsLayout();
}

void UINavigationController::runOrQueue(std::function<void()> operation) {
  // Operations requested mid-transition wait in queued_, and finishTransition runs them in order,
  // one per finished transition.
  if (isTransitioning()) {
    queued_.push_back(std::move(operation));
  } else {
    operation();
  }
}

void UINavigationController::pushViewController(const std::shared_ptr<UIViewController>& controller,
                                                bool animated) {
  // The checks run at call time, not when a queued push runs.
  if (!controller || contains(stack_, controller) ||
      (controller->parent() && controller->parent().get() != this) ||
      dynamic_cast<UINavigationController*>(controller.get()) != nullptr) {
    reportMisuse("UINavigationController",
                 "refusing to push a controller that is in a stack, has another parent or is a "
                 "navigation controller");
    return;
  }
  runOrQueue([this, controller, animated] {
    // The stack is read when the operation runs, so a queued push appends to the stack left by
    // earlier queued operations.
    auto stack = stack_;
    stack.push_back(controller);
    transitionTo(std::move(stack), UINavigationControllerOperation::push, animated);
  });
}

std::shared_ptr<UIViewController> UINavigationController::popViewController(bool animated) {
  if (isTransitioning()) {
    // A queued pop returns null, because which controller leaves is known only when it runs.
    runOrQueue([this, animated] { popViewController(animated); });
    return nullptr;
  }
  if (stack_.size() < 2) return nullptr;
  auto popped = stack_.back();
  auto stack = stack_;
  stack.pop_back();
  transitionTo(std::move(stack), UINavigationControllerOperation::pop, animated);
  return popped;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToRootViewController(
    bool animated) {
  if (stack_.empty()) return {};
  return popToViewController(stack_.front(), animated);
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToViewController(
    const std::shared_ptr<UIViewController>& controller, bool animated) {
  if (isTransitioning()) {
    runOrQueue([this, controller, animated] { popToViewController(controller, animated); });
    return {};
  }
  auto it = std::find(stack_.begin(), stack_.end(), controller);
  // Nothing is popped when the controller is not in the stack or is already on top.
  if (it == stack_.end() || it + 1 == stack_.end()) return {};
  std::vector<std::shared_ptr<UIViewController>> popped(it + 1, stack_.end());
  std::vector<std::shared_ptr<UIViewController>> stack(stack_.begin(), it + 1);
  transitionTo(std::move(stack), UINavigationControllerOperation::pop, animated);
  return popped;
}

void UINavigationController::setViewControllers(
    std::vector<std::shared_ptr<UIViewController>> controllers, bool animated) {
  runOrQueue([this, controllers = std::move(controllers), animated] {
    auto top = topViewController();
    // none when the top stays or the stack empties, pop when the new top is already in the stack,
    // push otherwise.
    auto operation = controllers.empty() || controllers.back() == top
                         ? UINavigationControllerOperation::none
                     : contains(stack_, controllers.back()) ? UINavigationControllerOperation::pop
                                                            : UINavigationControllerOperation::push;
    transitionTo(controllers, operation, animated);
  });
}

void UINavigationController::transitionTo(std::vector<std::shared_ptr<UIViewController>> stack,
                                          UINavigationControllerOperation operation, bool animated,
                                          bool interactive) {
  StackChange change;
  change.oldStack = stack_;
  // Added are controllers not yet children here; removed are old-stack members missing from the
  // new one. Parent links and stack_ change before any animation, and revertChange restores them
  // if the transition is called off.
  for (const auto& controller : stack) {
    if (controller->parent().get() != this) change.added.push_back(controller);
  }
  for (const auto& controller : change.oldStack) {
    if (!contains(stack, controller)) change.removed.push_back(controller);
  }
  for (const auto& controller : change.added) addChild(controller);
  for (const auto& controller : change.removed) controller->willMoveToParent(nullptr);
  stack_ = stack;

  // from is the controller on screen, not necessarily the old top.
  change.from = shown_;
  change.to = stack_.empty() ? nullptr : stack_.back();
  auto root = viewIfLoaded();
  change.visible = appearanceState() == AppearanceState::appeared ||
                   appearanceState() == AppearanceState::appearing;
  // Animates only on screen between two different controllers; otherwise finish runs synchronously
  // below.
  change.animate =
      animated && root && root->window() && change.from && change.to && change.from != change.to;
  showIncoming(change, operation);

  // The completion holds this controller weakly, so finishing after it is gone changes nothing;
  // shared_from_this needs a shared_ptr owner.
  std::weak_ptr<UINavigationController> weak =
      std::static_pointer_cast<UINavigationController>(shared_from_this());
  auto finish = [weak, change](bool completed) {
    if (auto self = weak.lock()) self->finishTransition(change, completed);
  };
  if (!change.animate) {
    finish(true);
    return;
  }
  startTransition(change, operation, interactive, std::move(finish));
}

void UINavigationController::showIncoming(const StackChange& change,
                                          UINavigationControllerOperation operation) {
  // Appearance callbacks begin only while this controller is appearing or has appeared.
  const auto& from = change.from;
  const auto& to = change.to;
  auto root = viewIfLoaded();
  if (root && to && from != to) {
    if (auto d = delegate.lock()) d->willShow(*this, *to, change.animate);
    auto toView = to->view();
    toView->setFrame(contentFrame());
    if (change.visible) {
      if (from) from->beginAppearanceTransition(false, change.animate);
      to->beginAppearanceTransition(true, change.animate);
    }
    auto fromView = from ? from->viewIfLoaded() : nullptr;
    if (fromView && fromView->superview() == root) {
      // On pop the incoming view goes below the outgoing one, on push above it; when the outgoing
      // view is not in the root, the incoming one goes just below the bar.
      if (operation == UINavigationControllerOperation::pop) {
        root->insertSubviewBelow(toView, fromView.get());
      } else {
        root->insertSubviewAbove(toView, fromView.get());
      }
    } else {
      root->insertSubviewBelow(toView, bar_.get());
    }
  } else if (root && !to && from) {
    // An emptied stack only lets the old controller disappear, without animation.
    if (change.visible) from->beginAppearanceTransition(false, false);
  }
}

void UINavigationController::finishTransition(const StackChange& change, bool completed) {
  if (completed) {
    keepChange(change);
  } else {
    revertChange(change);
  }
  // The transition is cleared on this controller and both children before the next queued
  // operation runs. That operation finishes synchronously when not animated and so dequeues the
  // one after it.
  transition_.reset();
  if (change.from) change.from->transition_.reset();
  if (change.to) change.to->transition_.reset();
  layoutChildren();
  if (!queued_.empty() && !isTransitioning()) {
    auto next = std::move(queued_.front());
    queued_.pop_front();
    next();
  }
}

void UINavigationController::keepChange(const StackChange& change) {
  const auto& from = change.from;
  const auto& to = change.to;
  auto root = viewIfLoaded();
  // The outgoing view leaves only if it is still in the root.
  if (from && from != to && from->viewIfLoaded() && root &&
      from->viewIfLoaded()->superview() == root) {
    from->viewIfLoaded()->removeFromSuperview();
  }
  // Ends the appearance callbacks begun in showIncoming.
  if (change.visible && from != to) {
    if (from) from->endAppearanceTransition();
    if (to) to->endAppearanceTransition();
  }
  for (const auto& controller : change.removed) {
    // The outgoing controller's view was handled above; other removed controllers lose their view
    // here and then their parent.
    if (controller != from && controller->viewIfLoaded() && root &&
        controller->viewIfLoaded()->superview() == root) {
      controller->viewIfLoaded()->removeFromSuperview();
    }
    controller->removeFromParent();
  }
  for (const auto& controller : change.added) controller->didMoveToParent(this);
  // shown_ stays null while the view is not loaded.
  shown_ = root ? to : nullptr;
  if (to && root && from != to) {
    if (auto d = delegate.lock()) d->didShow(*this, *to, change.animate);
  }
}

// Called off (an interactive pop let go early): the old stack stays.
void UINavigationController::revertChange(const StackChange& change) {
  const auto& from = change.from;
  const auto& to = change.to;
  // Parent links are undone: added controllers leave, and removed ones, which only got
  // willMoveToParent(nullptr), are told they stay.
  stack_ = change.oldStack;
  for (const auto& controller : change.added) controller->removeFromParent();
  for (const auto& controller : change.removed) controller->didMoveToParent(this);
  if (to && to->viewIfLoaded()) to->viewIfLoaded()->removeFromSuperview();
  // Appearance is reversed, with each callback begun and ended at once: the incoming controller
  // disappears and the outgoing one reappears.
  if (change.visible) {
    if (to) {
      to->beginAppearanceTransition(false, change.animate);
      to->endAppearanceTransition();
    }
    if (from) {
      from->beginAppearanceTransition(true, change.animate);
      from->endAppearanceTransition();
    }
  }
  if (from && from->viewIfLoaded()) from->viewIfLoaded()->setFrame(contentFrame());
}

void UINavigationController::startTransition(const StackChange& change,
                                             UINavigationControllerOperation operation,
                                             bool interactive, std::function<void(bool)> finish) {
  // Reached only when change.animate holds, so from and to are both set.
  const auto& from = change.from;
  const auto& to = change.to;
  auto transition = std::make_shared<ControllerTransition>();
  transition->container = viewIfLoaded();
  transition->from = from;
  transition->to = to;
  transition->fromView = from->viewIfLoaded();
  transition->toView = to->viewIfLoaded();
  transition->initialFrames[from.get()] = contentFrame();
  transition->finalFrames[to.get()] = contentFrame();
  // A delegate animator comes first, then the default for the operation, where none maps to push.
  if (auto d = delegate.lock()) {
    transition->animator = d->animationController(*this, operation, *from, *to);
    if (transition->animator) {
      transition->interaction = d->interactionController(*this, *transition->animator);
    }
  }
  if (!transition->animator) {
    transition->animator = makeDefaultAnimator(operation == UINavigationControllerOperation::pop
                                                   ? DefaultTransitionKind::pop
                                                   : DefaultTransitionKind::push);
  }
  // popInteraction_ drives the transition only for interactive calls the delegate gave no
  // interaction for.
  if (!transition->interaction && interactive) transition->interaction = popInteraction_;
  transition->interactive = transition->interaction != nullptr;
  transition->finish = std::move(finish);
  // The transition is shared by this controller and both children until finishTransition clears
  // it.
  transition_ = transition;
  from->transition_ = transition;
  to->transition_ = transition;
  transition->start();
}

void UINavigationController::handlePopGesture(UIScreenEdgePanGestureRecognizer& recognizer) {
  auto root = viewIfLoaded();
  if (!root) return;
  // The width is at least 1, so the progress division never divides by zero.
  double width = std::max(1.0, root->bounds().size.width);
  switch (recognizer.state()) {
    case UIGestureRecognizerState::began: {
      // On this early return popInteraction_ stays null, so the later states do nothing.
      if (stack_.size() < 2 || isTransitioning()) return;
      popInteraction_ = std::make_shared<UIPercentDrivenInteractiveTransition>();
      auto stack = stack_;
      stack.pop_back();
      transitionTo(std::move(stack), UINavigationControllerOperation::pop, true, true);
      break;
    }
    case UIGestureRecognizerState::changed:
      if (popInteraction_) {
        popInteraction_->updateInteractiveTransition(recognizer.translationIn(root.get()).x /
                                                     width);
      }
      break;
    case UIGestureRecognizerState::ended:
      if (popInteraction_) {
        double progress = recognizer.translationIn(root.get()).x / width;
        // Example on a 375-wide root: 200 points right is 0.53 and completes; 100 points is 0.27
        // and completes only with a horizontal velocity above 300.
        if (progress > 0.5 || recognizer.velocityIn(root.get()).x > 300) {
          popInteraction_->finishInteractiveTransition();
        } else {
          popInteraction_->cancelInteractiveTransition();
        }
        popInteraction_.reset();
      }
      break;
    case UIGestureRecognizerState::cancelled:
    case UIGestureRecognizerState::failed:
      if (popInteraction_) {
        popInteraction_->cancelInteractiveTransition();
        popInteraction_.reset();
      }
      break;
    case UIGestureRecognizerState::possible:
      break;
  }
}

}  // namespace tz

namespace tz {
bool UINavigationController::isTransitioning() const {
  // A completed transition counts as over even before finishTransition clears it.
  return transition_ != nullptr && !transition_->isCompleted();
}
}  // namespace tz

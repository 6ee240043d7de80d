/*
 * Implements UIViewController's lazy view loading, its appearance state machine, child
 * containment, lookups up the parent chain, and safe-area inset bookkeeping. view() loads the view
 * on first use and falls back to a screen-sized plain view. It then applies any stored style
 * override and calls viewDidLoad. beginAppearanceTransition enters the appearing or disappearing
 * state and endAppearanceTransition completes it. Each forwards the same step to the children
 * whose loaded views lie inside this controller's view. setView and the destructor keep the view's
 * viewController_ back pointer naming its current owner.
 */
#include "uikit/view_controller.h"

#include <algorithm>
#include <iostream>

#include "dispatch/main_queue.h"
#include "dispatch/weak_guard.h"
#include "uikit/detail/controller_transition.h"
#include "uikit/navigation_controller.h"
#include "uikit/screen.h"
#include "uikit/window.h"

namespace tz {

UIViewController::UIViewController() = default;

// The back pointer is cleared only if it still names this controller, since another controller may
// have taken the view.
UIViewController::~UIViewController() {
  if (view_ && view_->viewController_ == this) view_->viewController_ = nullptr;
}

std::shared_ptr<UIView> UIViewController::view() {
  if (!view_) {
    // The override is applied before viewDidLoad so that code there already sees the controller's
    // style.
    loadView();
    if (!view_) setView(std::make_shared<UIView>(UIScreen::main().bounds()));
    if (overrideStyle_ != UIUserInterfaceStyle::unspecified) {
      view_->setOverrideUserInterfaceStyle(overrideStyle_);
    }
    viewDidLoad();
  }
  return view_;
}

void UIViewController::setView(std::shared_ptr<UIView> view) {
  // The old view is released only from this controller; a view claimed by another controller keeps
  // its pointer.
  if (view_ && view_->viewController_ == this) view_->viewController_ = nullptr;
  view_ = std::move(view);
  if (view_) view_->viewController_ = this;
}

void UIViewController::loadView() { setView(std::make_shared<UIView>(UIScreen::main().bounds())); }

UITraitCollection UIViewController::traitCollection() const {
  // Without a loaded view the result is the main screen's traits with the override on top, and
  // reading them does not load the view.
  if (view_) return view_->traitCollection();
  UITraitCollection traits = UIScreen::main().traitCollection();
  if (overrideStyle_ != UIUserInterfaceStyle::unspecified)
    traits.userInterfaceStyle = overrideStyle_;
  return traits;
}

void UIViewController::setOverrideUserInterfaceStyle(UIUserInterfaceStyle style) {
  overrideStyle_ = style;
  if (view_) view_->setOverrideUserInterfaceStyle(style);
}

// Appearance.

void UIViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
  // The strong reference keeps the controller alive through callbacks that might drop its last
  // owner, so the controller must already be held by a std::shared_ptr.
  auto keep = shared_from_this();
  if (isAppearing) {
    // A repeated begin in the same direction is ignored, while a begin in the opposite direction
    // switches the state mid-transition.
    if (appearance_ == AppearanceState::appeared || appearance_ == AppearanceState::appearing) {
      return;
    }
    loadViewIfNeeded();
    appearance_ = AppearanceState::appearing;
    viewWillAppear(animated);
  } else {
    if (appearance_ == AppearanceState::disappeared ||
        appearance_ == AppearanceState::disappearing) {
      return;
    }
    appearance_ = AppearanceState::disappearing;
    viewWillDisappear(animated);
  }
  // The flag is stored so that the end step reports the same value to viewDidAppear or
  // viewDidDisappear.
  pendingAnimated_ = animated;
  forwardAppearance(true, isAppearing, animated);
}

void UIViewController::endAppearanceTransition() {
  auto keep = shared_from_this();
  // Outside an appearing or disappearing state, ending does nothing.
  if (appearance_ == AppearanceState::appearing) {
    appearance_ = AppearanceState::appeared;
    viewDidAppear(pendingAnimated_);
    forwardAppearance(false, true, pendingAnimated_);
  } else if (appearance_ == AppearanceState::disappearing) {
    appearance_ = AppearanceState::disappeared;
    viewDidDisappear(pendingAnimated_);
    forwardAppearance(false, false, pendingAnimated_);
  }
}

void UIViewController::forwardAppearance(bool begin, bool isAppearing, bool animated) {
  // A copy is iterated so that a callback that adds or removes children does not invalidate the
  // loop.
  auto children = children_;
  for (const auto& child : children) {
    auto childView = child->viewIfLoaded();
    // Children with no loaded view, or with one outside this controller's view, are skipped and
    // keep their own state.
    if (!childView || !view_ || !(childView == view_ || childView->isDescendantOf(view_.get()))) {
      continue;
    }
    if (begin) {
      child->beginAppearanceTransition(isAppearing, animated);
    } else {
      child->endAppearanceTransition();
    }
  }
}

// A root view entering or leaving a window outside a managed transition
// appears or disappears at once.
void UIViewController::rootViewWindowChanged(bool inWindow) {
  // Only a disappeared controller whose loaded, visible root view enters a window appears. States
  // mid-transition are left to the transition that owns them.
  if (inWindow && appearance_ == AppearanceState::disappeared && !view_->isHidden()) {
    beginAppearanceTransition(true, false);
    endAppearanceTransition();
  } else if (!inWindow && appearance_ == AppearanceState::appeared) {
    beginAppearanceTransition(false, false);
    endAppearanceTransition();
  }
}

// Containment.

void UIViewController::addChild(const std::shared_ptr<UIViewController>& child) {
  // A null child, this controller itself, or a child already here is ignored. A child of another
  // parent is first removed from it. willMoveToParent runs before the insert, and didMoveToParent
  // is not called here.
  if (!child || child.get() == this) return;
  if (child->parent().get() == this) return;
  if (child->parent()) child->removeFromParent();
  child->willMoveToParent(this);
  children_.push_back(child);
  child->parent_ = weakOf(*this);
}

void UIViewController::willMoveToParent(UIViewController* parent) { (void)parent; }

void UIViewController::removeFromParent() {
  auto parent = parent_.lock();
  if (!parent) return;
  // keep holds the child while the erase drops the parent's reference; didMoveToParent(nullptr)
  // runs after the link is cut.
  auto keep = shared_from_this();
  auto& list = parent->children_;
  list.erase(std::remove(list.begin(), list.end(), keep), list.end());
  parent_.reset();
  didMoveToParent(nullptr);
}

UINavigationController* UIViewController::navigationController() const {
  for (auto controller = parent(); controller; controller = controller->parent()) {
    if (auto* navigation = dynamic_cast<UINavigationController*>(controller.get())) {
      return navigation;
    }
  }
  return nullptr;
}

std::shared_ptr<UIViewControllerTransitionCoordinator> UIViewController::transitionCoordinator()
    const {
  // The walk starts at this controller and goes up through its parents, so the nearest unfinished
  // transition wins.
  for (const UIViewController* controller = this; controller != nullptr;
       controller = controller->parent().get()) {
    if (auto transition = controller->transition_) {
      if (!transition->isCompleted()) return transition;
    }
  }
  return nullptr;
}

// Safe area.

void UIViewController::setAdditionalSafeAreaInsets(const EdgeInsets& insets) {
  additionalSafeAreaInsets_ = insets;
  if (view_) view_->setNeedsLayout();
}

void UIViewController::setContainerSafeAreaInsets(const EdgeInsets& insets) {
  containerSafeAreaInsets_ = insets;
  if (view_) view_->setNeedsLayout();
}

EdgeInsets UIViewController::totalExtraSafeAreaInsets() const {
  // The insets are summed edge by edge: an additional top of 10 and a container top of 20 give 30.
  return {additionalSafeAreaInsets_.top + containerSafeAreaInsets_.top,
          additionalSafeAreaInsets_.left + containerSafeAreaInsets_.left,
          additionalSafeAreaInsets_.bottom + containerSafeAreaInsets_.bottom,
          additionalSafeAreaInsets_.right + containerSafeAreaInsets_.right};
}

// These calls only count the requests.
void UIViewController::setNeedsStatusBarAppearanceUpdate() { ++statusBarUpdates_; }
void UIViewController::setNeedsUpdateOfHomeIndicatorAutoHidden() { ++homeIndicatorUpdates_; }
void UIViewController::setNeedsUpdateOfScreenEdgesDeferringSystemGestures() {
  ++screenEdgesUpdates_;
}

}  // namespace tz

/*
 * Adds and removes child view controllers, either at once with constraints or through a layout
 * animator. attach runs the containment sequence: willMoveToParent, adding the child's view to the
 * target, an optional layout step, addChild, then didMoveToParent. The embed variants differ only
 * in the target view and the layout step. The animated ones attach first and let the animator
 * place the view, while removal animates first and detaches afterwards on the main queue.
 */
#include "utils/uikit/child_embedding.h"

#include "dispatch/main_queue.h"

namespace tz {

namespace {

std::shared_ptr<UIViewController> sharedController(UIViewController& controller) {
  // The controller must already be owned by a shared_ptr; otherwise shared_from_this throws
  // std::bad_weak_ptr.
  return controller.shared_from_this();
}

void attach(UIViewController& parent, const std::shared_ptr<UIViewController>& child,
            const std::shared_ptr<UIView>& target, const std::function<void()>& layout) {
  child->willMoveToParent(&parent);
  target->addSubview(child->view());
  // Layout runs once the child's view is inside the target, so the layout code can relate it to
  // the container.
  if (layout) layout();
  parent.addChild(child);
  child->didMoveToParent(&parent);
}

void embedAnimatedInto(UIViewController& parent, const std::shared_ptr<UIViewController>& child,
                       const std::shared_ptr<UIView>& target,
                       const std::shared_ptr<ViewControllerLayoutAnimator>& animator, bool animated,
                       std::function<void()> completion) {
  attach(parent, child, target, {});
  // The final true marks a layout for appearing; removal passes false.
  ViewControllerLayoutContext context{sharedController(parent), child, target, animated, true};
  animator->layout(context, [completion = std::move(completion)] {
    // The completion is posted to the main queue asynchronously, so it does not run inside the
    // animator's callback.
    if (completion) MainQueue::shared().async(completion);
  });
}

}  // namespace

void pinView(const std::shared_ptr<UIViewController>& child,
             const std::shared_ptr<UIView>& container) {
  auto view = child->view();
  // Translation is turned off before the four edge constraints are added, and those constraints
  // alone set the frame.
  view->setTranslatesAutoresizingMaskIntoConstraints(false);
  NSLayoutConstraint::activate({
      view->topAnchor().constraintEqualTo(container->topAnchor()),
      view->bottomAnchor().constraintEqualTo(container->bottomAnchor()),
      view->leftAnchor().constraintEqualTo(container->leftAnchor()),
      view->rightAnchor().constraintEqualTo(container->rightAnchor()),
  });
}

void embed(UIViewController& parent, const std::shared_ptr<UIViewController>& child) {
  embedInContainer(parent, child, parent.view());
}

void embedInContainer(UIViewController& parent, const std::shared_ptr<UIViewController>& child,
                      const std::shared_ptr<UIView>& container) {
  attach(parent, child, container, [&] { pinView(child, container); });
}

void embedWithLayout(UIViewController& parent, const std::shared_ptr<UIViewController>& child,
                     const ChildLayout& layout) {
  embedInContainerWithLayout(parent, child, parent.view(), layout);
}

void embedInContainerWithLayout(UIViewController& parent,
                                const std::shared_ptr<UIViewController>& child,
                                const std::shared_ptr<UIView>& container,
                                const ChildLayout& layout) {
  attach(parent, child, container, [&] {
    if (layout) layout(parent, child);
  });
}

void embedAnimated(UIViewController& parent, const std::shared_ptr<UIViewController>& child,
                   const std::shared_ptr<ViewControllerLayoutAnimator>& animator, bool animated,
                   std::function<void()> completion) {
  embedAnimatedInto(parent, child, parent.view(), animator, animated, std::move(completion));
}

void embedInContainerAnimated(UIViewController& parent,
                              const std::shared_ptr<UIViewController>& child,
                              const std::shared_ptr<UIView>& container,
                              const std::shared_ptr<ViewControllerLayoutAnimator>& animator,
                              bool animated, std::function<void()> completion) {
  embedAnimatedInto(parent, child, container, animator, animated, std::move(completion));
}

void detachFromParent(UIViewController& child) {
  // keep holds a reference so the child stays alive through the steps below.
  auto keep = sharedController(child);
  child.willMoveToParent(nullptr);
  child.removeFromParent();
  // viewIfLoaded means a child whose view was never loaded is detached without loading it.
  if (auto view = child.viewIfLoaded()) view->removeFromSuperview();
  child.didMoveToParent(nullptr);
}

void removeFromParentAnimated(const std::shared_ptr<UIViewController>& child,
                              const std::shared_ptr<ViewControllerLayoutAnimator>& animator,
                              bool animated, std::function<void()> completion) {
  auto parent = child->parent();
  // Without a parent nothing animates, and the completion runs synchronously.
  if (!parent) {
    if (completion) completion();
    return;
  }
  auto view = child->view();
  auto container = view->superview();
  if (!container) container = parent->view();
  ViewControllerLayoutContext context{parent, child, container, animated, false};
  // Detaching waits for the animator to finish and then for the main queue, so the child stays
  // embedded during the animation. The captured child keeps it alive until then.
  animator->layout(context, [child, completion = std::move(completion)] {
    MainQueue::shared().async([child, completion] {
      detachFromParent(*child);
      if (completion) completion();
    });
  });
}

void withTransitioningDelegate(
    UIViewController& controller,
    const std::shared_ptr<UIViewControllerTransitioningDelegate>& delegate,
    const std::function<void()>& body) {
  // The previous delegate is put back after body, so the given delegate applies only while body
  // runs.
  auto kept = controller.transitioningDelegate;
  controller.transitioningDelegate = delegate;
  body();
  controller.transitioningDelegate = kept;
}

}  // namespace tz

#pragma once

#include <functional>
#include <memory>

#include "uikit/view_controller.h"

namespace tz {

// What a layout animator gets when a child is shown or removed.
struct ViewControllerLayoutContext {
  std::shared_ptr<UIViewController> parent;
  std::shared_ptr<UIViewController> child;
  std::shared_ptr<UIView> container;
  bool animated = false;
  bool presenting = false;  // true while embedding, false while removing
};

// Places or animates a child's view inside the container and calls the
// completion exactly once when it is done.
class ViewControllerLayoutAnimator {
 public:
  virtual ~ViewControllerLayoutAnimator() = default;
  virtual void layout(const ViewControllerLayoutContext& context,
                      std::function<void()> completion) = 0;
};

using ChildLayout =
    std::function<void(UIViewController& parent, const std::shared_ptr<UIViewController>& child)>;

// Pins the child's view to the container's four edges (one batch of constraints).
void pinView(const std::shared_ptr<UIViewController>& child,
             const std::shared_ptr<UIView>& container);

// Embedding, in this order: the child's willMove(parent), its view added to
// the target view, the layout, parent.addChild(child), the child's
// didMove(parent). The target view is the parent's view unless a container
// is given; the layout is pinning unless a closure is given.
void embed(UIViewController& parent, const std::shared_ptr<UIViewController>& child);
void embedInContainer(UIViewController& parent, const std::shared_ptr<UIViewController>& child,
                      const std::shared_ptr<UIView>& container);
void embedWithLayout(UIViewController& parent, const std::shared_ptr<UIViewController>& child,
                     const ChildLayout& layout);
void embedInContainerWithLayout(UIViewController& parent,
                                const std::shared_ptr<UIViewController>& child,
                                const std::shared_ptr<UIView>& container,
                                const ChildLayout& layout);

// Attaches the child at once, then lets the animator place its view; the
// completion follows the animator's on the main queue.
void embedAnimated(UIViewController& parent, const std::shared_ptr<UIViewController>& child,
                   const std::shared_ptr<ViewControllerLayoutAnimator>& animator, bool animated,
                   std::function<void()> completion = {});
void embedInContainerAnimated(UIViewController& parent,
                              const std::shared_ptr<UIViewController>& child,
                              const std::shared_ptr<UIView>& container,
                              const std::shared_ptr<ViewControllerLayoutAnimator>& animator,
                              bool animated, std::function<void()> completion = {});

// willMove(none), removeFromParent, its view out of its superview, didMove(none).
void detachFromParent(UIViewController& child);

// Lets the animator take the child's view away, then detaches it and calls the
// completion on the main queue. Without a parent the completion runs at once.
void removeFromParentAnimated(const std::shared_ptr<UIViewController>& child,
                              const std::shared_ptr<ViewControllerLayoutAnimator>& animator,
                              bool animated, std::function<void()> completion = {});

// Runs the body with `delegate` as the controller's transitioning delegate,
// then puts the former one back.
void withTransitioningDelegate(
    UIViewController& controller,
    const std::shared_ptr<UIViewControllerTransitioningDelegate>& delegate,
    const std::function<void()>& body);

}  // namespace tz

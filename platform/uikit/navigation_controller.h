#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "uikit/gesture_recognizer.h"
#include "uikit/view_controller.h"

namespace tz {

class UINavigationController;
class ControllerTransition;

enum class UINavigationControllerOperation { none, push, pop };

class UINavigationControllerDelegate {
 public:
  virtual ~UINavigationControllerDelegate() = default;
  virtual void willShow(UINavigationController& navigation, UIViewController& controller,
                        bool animated) {
    (void)navigation;
    (void)controller;
    (void)animated;
  }
  virtual void didShow(UINavigationController& navigation, UIViewController& controller,
                       bool animated) {
    (void)navigation;
    (void)controller;
    (void)animated;
  }
  virtual std::shared_ptr<UIViewControllerAnimatedTransitioning> animationController(
      UINavigationController& navigation, UINavigationControllerOperation operation,
      UIViewController& from, UIViewController& to) {
    (void)navigation;
    (void)operation;
    (void)from;
    (void)to;
    return nullptr;
  }
  virtual std::shared_ptr<UIViewControllerInteractiveTransitioning> interactionController(
      UINavigationController& navigation, UIViewControllerAnimatedTransitioning& animator) {
    (void)navigation;
    (void)animator;
    return nullptr;
  }
};

// The bar at the top of a navigation controller, showing the top
// controller's title.
class UINavigationBar : public UIView {
 public:
  static constexpr double kHeight = 44;
  UINavigationBar();
  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }

 private:
  std::string title_;
};

// A stack of controllers, the top one shown. Pushes and pops slide (or run
// the delegate's animator) on the main queue's clock; an operation asked for
// during a transition runs when that transition ends.
class UINavigationController : public UIViewController {
 public:
  explicit UINavigationController(std::shared_ptr<UIViewController> root = nullptr);
  ~UINavigationController() override;

  const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return stack_; }
  std::shared_ptr<UIViewController> topViewController() const;
  // The presented controller of the top one, else the top one.
  std::shared_ptr<UIViewController> visibleViewController() const;
  void setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers,
                          bool animated);

  // Pushing a controller that is already in a stack is refused.
  void pushViewController(const std::shared_ptr<UIViewController>& controller, bool animated);
  // None for a stack of one.
  std::shared_ptr<UIViewController> popViewController(bool animated);
  std::vector<std::shared_ptr<UIViewController>> popToRootViewController(bool animated);
  // Empty when the controller is not in the stack (or is the top).
  std::vector<std::shared_ptr<UIViewController>> popToViewController(
      const std::shared_ptr<UIViewController>& controller, bool animated);

  std::weak_ptr<UINavigationControllerDelegate> delegate;

  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated);
  std::shared_ptr<UINavigationBar> navigationBar();
  // A left-edge pan that pops the top controller interactively.
  std::shared_ptr<UIScreenEdgePanGestureRecognizer> interactivePopGestureRecognizer();

  bool isTransitioning() const;

  void loadView() override;
  void viewDidLayoutSubviews() override;
  std::shared_ptr<UIViewController> childForStatusBarHidden() const override {
    return topViewController();
  }
  std::shared_ptr<UIViewController> childForStatusBarStyle() const override {
    return topViewController();
  }
  std::shared_ptr<UIViewController> childForHomeIndicatorAutoHidden() const override {
    return topViewController();
  }
  std::shared_ptr<UIViewController> childForScreenEdgesDeferringSystemGestures() const override {
    return topViewController();
  }

 private:
  class PopGestureDelegate;
  // Replaces the stack, moving from the shown top to the new top.
  void transitionTo(std::vector<std::shared_ptr<UIViewController>> stack,
                    UINavigationControllerOperation operation, bool animated,
                    bool interactive = false);
  // One replacement of the stack: the tops it moves between and the
  // controllers that join and leave.
  struct StackChange {
    std::shared_ptr<UIViewController> from;
    std::shared_ptr<UIViewController> to;
    std::vector<std::shared_ptr<UIViewController>> added;
    std::vector<std::shared_ptr<UIViewController>> removed;
    std::vector<std::shared_ptr<UIViewController>> oldStack;
    bool visible = false;
    bool animate = false;
  };
  // Puts the new top's view in place and begins the appearance calls.
  void showIncoming(const StackChange& change, UINavigationControllerOperation operation);
  void startTransition(const StackChange& change, UINavigationControllerOperation operation,
                       bool interactive, std::function<void(bool)> finish);
  void finishTransition(const StackChange& change, bool completed);
  void keepChange(const StackChange& change);
  void revertChange(const StackChange& change);
  void runOrQueue(std::function<void()> operation);
  void handlePopGesture(UIScreenEdgePanGestureRecognizer& recognizer);
  void layoutChildren();
  Rect contentFrame() const;

  std::vector<std::shared_ptr<UIViewController>> stack_;
  std::shared_ptr<UIViewController> shown_;
  std::shared_ptr<UINavigationBar> bar_;
  bool barHidden_ = false;
  std::shared_ptr<UIScreenEdgePanGestureRecognizer> popGesture_;
  std::shared_ptr<PopGestureDelegate> popDelegate_;
  std::shared_ptr<UIPercentDrivenInteractiveTransition> popInteraction_;
  std::deque<std::function<void()>> queued_;
};

}  // namespace tz

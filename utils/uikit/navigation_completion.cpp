/*
 * Runs a navigation action and then calls the completion once the transition has ended. push, pop,
 * popTo and popToRoot each wrap their call in an action and send it to the controller's own
 * NavigationPerforming when it has one, and to performNavigation when it does not.
 * performNavigation reads the transition coordinator after the action, because only then does the
 * transition exist.
 */
#include "utils/uikit/navigation_completion.h"

#include "dispatch/main_queue.h"

namespace tz {

void performNavigation(UINavigationController& navigation, const std::function<void()>& action,
                       bool animated, std::function<void()> completion) {
  action();
  // When the call is not animated, any coordinator is ignored and the completion runs at once,
  // inside this call.
  auto coordinator = animated ? navigation.transitionCoordinator() : nullptr;
  if (!coordinator) {
    if (completion) completion();
    return;
  }
  // The completion is posted to the main queue instead of being called straight from the
  // coordinator's completion.
  auto later = [completion](const UIViewControllerTransitionCoordinatorContext&) {
    if (completion) MainQueue::shared().async(completion);
  };
  // A transition that ended already still completes on a later turn.
  if (!coordinator->animateAlongsideTransition({}, later) && completion) {
    MainQueue::shared().async(completion);
  }
}

namespace {

// Sends the action through the controller's own performer when it has one.
void dispatchNavigation(UINavigationController& navigation, const std::function<void()>& action,
                        bool animated, std::function<void()> completion) {
  if (auto* performer = dynamic_cast<NavigationPerforming*>(&navigation)) {
    performer->performNavigation(action, animated, std::move(completion));
  } else {
    performNavigation(navigation, action, animated, std::move(completion));
  }
}

}  // namespace

void push(UINavigationController& navigation, const std::shared_ptr<UIViewController>& controller,
          bool animated, std::function<void()> completion) {
  // The action captures `navigation` and `controller` by reference, so it has to run before this
  // call returns.
  dispatchNavigation(
      navigation, [&] { navigation.pushViewController(controller, animated); }, animated,
      std::move(completion));
}

void pop(UINavigationController& navigation, bool animated, std::function<void()> completion) {
  dispatchNavigation(
      navigation, [&] { navigation.popViewController(animated); }, animated, std::move(completion));
}

void popTo(UINavigationController& navigation, const std::shared_ptr<UIViewController>& controller,
           bool animated, std::function<void()> completion) {
  dispatchNavigation(
      navigation, [&] { navigation.popToViewController(controller, animated); }, animated,
      std::move(completion));
}

void popToRoot(UINavigationController& navigation, bool animated,
               std::function<void()> completion) {
  dispatchNavigation(
      navigation, [&] { navigation.popToRootViewController(animated); }, animated,
      std::move(completion));
}

void withDelegate(UINavigationController& navigation,
                  const std::shared_ptr<UINavigationControllerDelegate>& delegate,
                  const std::function<void()>& body) {
  // The former delegate is kept and put back after body returns, even when it was null.
  auto kept = navigation.delegate;
  navigation.delegate = delegate;
  body();
  navigation.delegate = kept;
}

}  // namespace tz

#pragma once

#include <functional>
#include <memory>

#include "uikit/navigation_controller.h"

namespace tz {

// Navigation with a completion that runs once the transition has really
// finished: on a later turn of the main queue after an animated transition,
// at once inside the call when nothing animates.

// A navigation controller subclass that also derives from this decides for
// itself how push, pop, popTo and popToRoot run their action and complete.
class NavigationPerforming {
 public:
  virtual ~NavigationPerforming() = default;
  virtual void performNavigation(const std::function<void()>& action, bool animated,
                                 std::function<void()> completion) = 0;
};

// Runs the action; completes after the transition it started, else at once.
void performNavigation(UINavigationController& navigation, const std::function<void()>& action,
                       bool animated, std::function<void()> completion = {});

void push(UINavigationController& navigation, const std::shared_ptr<UIViewController>& controller,
          bool animated, std::function<void()> completion = {});
void pop(UINavigationController& navigation, bool animated, std::function<void()> completion = {});
void popTo(UINavigationController& navigation, const std::shared_ptr<UIViewController>& controller,
           bool animated, std::function<void()> completion = {});
void popToRoot(UINavigationController& navigation, bool animated,
               std::function<void()> completion = {});

// Runs the body with `delegate` as the navigation delegate, then puts the
// former one back (also when it was none).
void withDelegate(UINavigationController& navigation,
                  const std::shared_ptr<UINavigationControllerDelegate>& delegate,
                  const std::function<void()>& body);

}  // namespace tz

#pragma once

#include "uikit/transitioning.h"
#include "uikit/view_controller.h"

namespace tz {

// Whether the transition presents or dismisses in a style that leaves the
// presenting screen in the window (over full screen, over current context).
// The style is the presented controller's: to when presenting, else from.
inline bool isOverStyle(const UIViewControllerContextTransitioning& context, bool presenting) {
  const auto presented = context.viewController(presenting ? UITransitionContextKey::to
                                                           : UITransitionContextKey::from);
  if (!presented) return false;
  return presented->modalPresentationStyle == UIModalPresentationStyle::overFullScreen ||
         presented->modalPresentationStyle == UIModalPresentationStyle::overCurrentContext;
}

}  // namespace tz

#pragma once

#include "uikit/window.h"

namespace tz {

// What the Escape key does when no view takes it: the top-most presented
// alert runs its cancel action, else the top-most sheet or over-full-screen
// cover (one the user may dismiss) is dismissed. False when there is nothing
// to cancel.
bool cancelTopPresentation(UIWindow& window);

// What the Return key does when no view takes it: the top-most presented
// alert runs its preferred action. False when there is no such alert or
// action, or the action is disabled.
bool confirmTopAlert(UIWindow& window);

}  // namespace tz

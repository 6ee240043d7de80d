#pragma once

#include "uikit/window.h"

namespace tz {

// What the Escape key does when no view takes it: the top-most presented
// alert taps its cancel-style action, else the one action beside its
// preferred action, else its only action (none when several are equal
// choices); else the top-most sheet or over-full-screen cover (one the user
// may dismiss) is dismissed. False when there is nothing to cancel.
bool cancelTopPresentation(UIWindow& window);

// What the Return key does when no view takes it: the top-most presented
// alert taps its preferred action, else its only action. False when there
// is no such alert or action, or the action is disabled.
bool confirmTopAlert(UIWindow& window);

}  // namespace tz

#pragma once

namespace tz {

// Posted on the default notification centre each time the application becomes active.
inline constexpr const char* kApplicationDidBecomeActiveNotification =
    "UIApplicationDidBecomeActiveNotification";

}  // namespace tz
